import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EnvironmentProvider } from './EnvironmentProvider';
import { VariableInput, type DeferredEnvSave, type VariableInputProps } from './VariableInput';

const all = [
  { id: 1, name: 'host', value: 'example.test' },
  { id: 2, name: 'hidden', value: 'switched off' },
  { id: 3, name: 'blank', value: '' },
];
const active = [all[0], all[2]];

function Field({ initial, ...props }: { initial: string } & Partial<VariableInputProps>) {
  const [value, setValue] = useState(initial);
  return (
    <QueryClientProvider client={new QueryClient()}>
      <EnvironmentProvider environments={active} allEnvironments={all} projectId={12}>
        <VariableInput aria-label="field" {...props} value={value} onChange={setValue} />
      </EnvironmentProvider>
    </QueryClientProvider>
  );
}

const field = () => screen.getByLabelText('field') as HTMLInputElement;

describe('VariableInput', () => {
  afterEach(cleanup);

  it('colours references by the state of their variable, switched-off ones as defined', () => {
    render(<Field initial="{{host}}/{{hidden}}/{{blank}}/{{a b}}" />);
    const refs = [...document.querySelectorAll('[data-env-name]')].map((s) => [s.textContent, s.className]);
    expect(refs).toEqual([
      ['{{host}}', 'pm-env-ref-ok'],
      ['{{hidden}}', 'pm-env-ref-ok'],
      ['{{blank}}', 'pm-env-ref-empty'],
      ['{{a b}}', 'pm-env-ref-missing'],
    ]);
    expect(field().className).toContain('pm-env-input-mirror');
  });

  it('a password field is plain and keeps its own placeholder', () => {
    render(<Field initial="{{host}}" type="password" placeholder="Secret" />);
    expect(document.querySelector('.pm-env-highlight-layer')).toBeNull();
    expect(field().placeholder).toBe('Secret');
  });

  it('closes "{{", lists the active variables only, and picks with the arrow keys and Enter', async () => {
    const user = userEvent.setup();
    render(<Field initial="abc" />);
    await user.click(field());
    await user.keyboard('{End}{{{{');
    expect(field().value).toBe('abc{{}}');
    const options = await screen.findAllByRole('option');
    expect(options.map((o) => o.textContent)).toEqual(['Ehostexample.test', 'Eblank(empty)']);
    await user.keyboard('{ArrowDown}{Enter}');
    expect(field().value).toBe('abc{{blank}}');
    await waitFor(() => expect(field().selectionStart).toBe(12));
    await waitFor(() => expect(screen.queryByRole('listbox')).toBeNull());
    // One undo step takes the pick back, the next the closed braces.
    await user.keyboard('{Control>}z{/Control}');
    expect(field().value).toBe('abc{{}}');
  });

  it('offers to add a name nobody has, and in deferred mode only reports it', async () => {
    const onDeferred = vi.fn<(e: DeferredEnvSave) => void>();
    const user = userEvent.setup();
    render(<Field initial="" deferBackendSync onDeferredEnvSave={onDeferred} />);
    // No workspace in the address: the add section needs one.
    window.history.replaceState(null, '', '/?workspace=3');
    await user.click(field());
    await user.keyboard('{{{{');
    await waitFor(() => expect(field().selectionStart).toBe(2));
    await user.keyboard('TOKEN');
    expect(await screen.findByText('Add new variable')).toBeTruthy();
    await user.keyboard('{Enter}');
    expect(document.activeElement).toBe(screen.getByLabelText('New variable value'));
    await user.keyboard('abc');
    await user.click(screen.getByRole('button', { name: 'Save' }));
    expect(onDeferred).toHaveBeenCalledWith({ kind: 'create', name: 'TOKEN', value: 'abc' });
    expect(field().value).toBe('{{TOKEN}}');
    window.history.replaceState(null, '', '/');
  });

  it('in click mode a reference opens its popover; Save reports a deferred update', async () => {
    const onDeferred = vi.fn<(e: DeferredEnvSave) => void>();
    render(<Field initial="x {{host}}" openVariableOnHover={false} deferBackendSync onDeferredEnvSave={onDeferred} />);
    const input = field();
    act(() => {
      input.focus();
      input.setSelectionRange(2, 2);
    });
    fireEvent.click(input, { detail: 1 });
    const value = (await screen.findByLabelText('Variable value')) as HTMLInputElement;
    expect(value.value).toBe('example.test');
    expect(screen.getByRole('button', { name: 'Save' })).toHaveProperty('disabled', true);
    fireEvent.change(value, { target: { value: 'other.test' } });
    fireEvent.keyDown(value, { key: 'Enter', code: 'Enter' });
    expect(onDeferred).toHaveBeenCalledWith({ kind: 'update', envId: 1, name: 'host', value: 'other.test' });
  });

  it('costs the field holder one render per typed key, as a plain input does', async () => {
    const rendered = vi.fn();
    function Holder() {
      rendered();
      const [value, setValue] = useState('');
      return <VariableInput aria-label="field" value={value} onChange={setValue} />;
    }
    const user = userEvent.setup();
    render(
      <QueryClientProvider client={new QueryClient()}>
        <EnvironmentProvider environments={active} allEnvironments={all} projectId={12}>
          <Holder />
        </EnvironmentProvider>
      </QueryClientProvider>,
    );
    await user.click(field());
    rendered.mockClear();
    await user.keyboard('ab{{{{h{ArrowLeft}{ArrowRight}');
    expect(field().value).toBe('ab{{h}}');
    expect(rendered).toHaveBeenCalledTimes(5);
  });

  describe('keys typed faster than the screen is drawn', () => {
    // Frames come only when a test draws one, so a key may arrive while one is still owed.
    let frames = new Map<number, FrameRequestCallback>();
    let nextFrame = 0;
    const drawFrame = () =>
      act(() => {
        const due = [...frames.values()];
        frames = new Map();
        for (const cb of due) cb(performance.now());
      });
    beforeEach(() => {
      frames = new Map();
      vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => {
        frames.set(++nextFrame, cb);
        return nextFrame;
      });
      vi.stubGlobal('cancelAnimationFrame', (id: number) => frames.delete(id));
    });
    afterEach(() => vi.unstubAllGlobals());

    // Each step is typed at once, then a frame is drawn. In the key syntax "{{" types one "{".
    it.each([
      ['the whole text', ['{{{{baseUrl}}/echo?q=a'], '{{baseUrl}}/echo?q=a'],
      ['every key', [...'{{baseUrl}}/echo?q=a'].map((k) => (k === '{' ? '{{' : k)), '{{baseUrl}}/echo?q=a'],
      ['a closing brace, then End', ['{{{{baseUrl}{End}', '/echo?q=a'], '{{baseUrl}}/echo?q=a'],
      ['a closing brace, then Right', ['{{{{baseUrl}{ArrowRight}', '/echo?q=a'], '{{baseUrl}}/echo?q=a'],
      ['braces before a reference', ['{{{{host}}{Home}', '{{{{', 'a', '}}'], '{{a}}{{host}}'],
      ['a picked name, then Home', ['{{{{ho{Enter}{Home}', 'x'], 'x{{host}}'],
      ['undo, then more keys', ['abc', '{Control>}z{/Control}x', 'y'], 'xy'],
    ])('%s: the next key types where the last one left the caret', async (_case, steps, expected) => {
      const user = userEvent.setup();
      render(<Field initial="" />);
      await user.click(field());
      for (const step of steps) {
        await user.keyboard(step);
        drawFrame();
      }
      expect(field().value).toBe(expected);
    });
  });
});
