import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useCallback, useRef, useState } from 'react';
import { EditorView } from '@codemirror/view';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { scaled } from '../../testTiming';
import { createBlankRequest, type RequestModel } from '../../model';
import { VariableInput } from '../environments/VariableInput';
import { AuthEditor } from './AuthEditor';
import { BodyEditor, CONVERT_FAILED_MESSAGE } from './BodyEditor';
import { LARGE_DOCUMENT_CHARS } from './code/CodeMirrorEditor';
import { BodyFieldsTable } from './BodyFieldsTable';
import { clearAllInputHistories } from './InputHistory';
import { RequestSections, type EditorSubTab } from './RequestSections';
import { sameUrlBar, UrlBar } from './UrlBar';
import { clearRememberedPaths, attachRememberedFilePaths } from './filePaths';

beforeEach(() => {
  clearAllInputHistories();
  clearRememberedPaths();
});
afterEach(() => {
  cleanup();
  delete window.__KELU__;
});

/** Holds a request and applies patches, as the page does. */
function Harness({
  initial,
  children,
  onPatch,
}: {
  initial: RequestModel;
  children: (request: RequestModel, onChange: (patch: Partial<RequestModel>) => void) => React.ReactNode;
  onPatch?: (patch: Partial<RequestModel>, next: RequestModel) => void;
}) {
  const [request, setRequest] = useState(initial);
  // Stable, as the page's handler is.
  const patched = useRef(onPatch);
  patched.current = onPatch;
  const onChange = useCallback(
    (patch: Partial<RequestModel>) =>
      setRequest((current) => {
        const next = { ...current, ...patch };
        patched.current?.(patch, next);
        return next;
      }),
    [],
  );
  return <>{children(request, onChange)}</>;
}

function urlBarProps(overrides: Partial<React.ComponentProps<typeof UrlBar>> = {}) {
  return {
    isSending: false,
    isSaving: false,
    dirty: false,
    isExample: false,
    urlHistoryKey: 'tab:t1:v0:url',
    onSend: vi.fn(),
    onCancel: vi.fn(),
    onSave: vi.fn(),
    ...overrides,
  };
}

describe('UrlBar', () => {
  it('derives parameter rows from the typed URL and keeps references as typed', async () => {
    const patches: RequestModel[] = [];
    render(
      <Harness initial={createBlankRequest()} onPatch={(_, next) => patches.push(next)}>
        {(request, onChange) => <UrlBar request={request} onChange={onChange} {...urlBarProps()} />}
      </Harness>,
    );
    const url = screen.getByRole('textbox', { name: 'URL' });
    fireEvent.change(url, { target: { value: '{{baseUrl}}/users?page={{page}}&q=a b' } });
    const last = patches[patches.length - 1];
    expect(last.url).toBe('{{baseUrl}}/users?page={{page}}&q=a b');
    expect(last.params.map((p) => [p.key, p.value, p.enabled])).toEqual([
      ['page', '{{page}}', true],
      ['q', 'a b', true],
    ]);
  });

  it.each([
    ['sends on Enter with a URL', { url: 'http://x' }, {}, 'send'],
    ['does nothing on Enter without a URL', { url: '  ' }, {}, null],
    ['does nothing while saving', { url: 'http://x' }, { isSaving: true }, null],
    ['saves a dirty example', { url: 'http://x' }, { isExample: true, dirty: true }, 'save'],
    ['leaves a clean example alone', { url: 'http://x' }, { isExample: true }, null],
  ] as const)('%s', (_, req, flags, expected) => {
    const props = urlBarProps(flags);
    render(<UrlBar request={{ ...createBlankRequest(), ...req }} onChange={vi.fn()} {...props} />);
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'URL' }), { key: 'Enter', code: 'Enter' });
    expect(props.onSend).toHaveBeenCalledTimes(expected === 'send' ? 1 : 0);
    expect(props.onSave).toHaveBeenCalledTimes(expected === 'save' ? 1 : 0);
  });

  it('shows Send, Cancel and Save by state', () => {
    const { rerender } = render(<UrlBar request={createBlankRequest()} onChange={vi.fn()} {...urlBarProps()} />);
    expect(screen.getByRole('button', { name: 'Send' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Save' })).toBeDisabled();
    expect(screen.queryByText('unsaved')).toBeNull();
    const request = { ...createBlankRequest(), url: 'x' };
    rerender(<UrlBar request={request} onChange={vi.fn()} {...urlBarProps({ dirty: true, isSending: true })} />);
    expect(screen.getByRole('button', { name: 'Cancel' })).toBeEnabled();
    expect(screen.queryByRole('button', { name: 'Send' })).toBeNull();
    expect(screen.getByText('unsaved')).toHaveAttribute('title', 'Unsaved changes');
    rerender(<UrlBar request={request} onChange={vi.fn()} {...urlBarProps({ dirty: true, isSaving: true })} />);
    expect(screen.getByRole('button', { name: 'Saving' })).toBeDisabled();
    rerender(<UrlBar request={request} onChange={vi.fn()} {...urlBarProps({ isExample: true, dirty: true })} />);
    expect(screen.queryByRole('button', { name: 'Send' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Cancel' })).toBeNull();
    expect(screen.getByText('EXAMPLE')).toBeInTheDocument();
  });

  it('picks a method from the menu', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<UrlBar request={createBlankRequest()} onChange={onChange} {...urlBarProps()} />);
    fireEvent.pointerDown(screen.getByRole('button', { name: /GET/ }), { button: 0, pointerType: 'mouse' });
    const menu = await screen.findByRole('menu', { name: 'HTTP Method' });
    expect(
      within(menu)
        .getAllByRole('menuitem')
        .map((i) => i.textContent),
    ).toEqual(['GET', 'POST', 'PUT', 'PATCH', 'DELETE', 'HEAD', 'OPTIONS']);
    await user.click(within(menu).getByRole('menuitem', { name: 'PATCH' }));
    expect(onChange).toHaveBeenCalledWith({ method: 'PATCH' });
  });
});

describe('UrlBar and the rest of the request', () => {
  const base = { ...createBlankRequest(), url: 'https://api.test/a?x=1' };
  const props = urlBarProps();
  const onChange = vi.fn();
  it.each<[string, Partial<RequestModel>, boolean]>([
    ['the body', { body: '{"typed":1}' }, true],
    ['the auth token', { authToken: 't' }, true],
    ['the headers', { headers: [] }, true],
    ['the name', { name: 'Other' }, false],
    ['the method', { method: 'POST' }, false],
    ['the URL', { url: 'https://api.test/b' }, false],
    ['the parameter rows', { params: [] }, false],
  ])('a change of %s draws the bar again: %s', (_name, patch, same) => {
    const a = { ...props, request: base, onChange };
    expect(sameUrlBar(a, { ...a, request: { ...base, ...patch } })).toBe(same);
  });

  it.each([
    ['dirty', { dirty: true }],
    ['sending', { isSending: true }],
    ['another handler', { onSave: vi.fn() }],
  ])('so does a change of its own input: %s', (_name, over) => {
    const a = { ...props, request: base, onChange };
    expect(sameUrlBar(a, { ...a, ...over })).toBe(false);
  });

  it('a URL typed after a row changed elsewhere starts from that row', () => {
    const patches: RequestModel[] = [];
    const initial = { ...createBlankRequest(), url: 'https://api.test/a?x=1' };
    initial.params = [{ id: 'p1', key: 'x', value: '1', enabled: true, comment: '' }];
    render(
      <Harness initial={initial} onPatch={(_, next) => patches.push(next)}>
        {(request, change) => (
          <>
            <UrlBar request={request} onChange={change} {...props} />
            <button type="button" onClick={() => change({ params: [{ ...request.params[0], comment: 'the x' }] })}>
              describe
            </button>
          </>
        )}
      </Harness>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'describe' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'URL' }), { target: { value: 'https://api.test/a?x=2' } });
    expect(patches[patches.length - 1].params.map((p) => [p.key, p.value, p.comment])).toEqual([['x', '2', 'the x']]);
  });
});

describe('RequestSections', () => {
  const request = (): RequestModel => ({
    ...createBlankRequest(),
    url: '{{baseUrl}}/a?x=1&y={{y}}',
    params: [
      { id: 'p1', key: 'x', value: '1', enabled: true, comment: '' },
      { id: 'p2', key: 'y', value: '{{y}}', enabled: true, comment: '' },
      { id: 'p3', key: '', value: 'orphan', enabled: true, comment: '' },
    ],
    headers: [
      { id: 'h1', key: 'Accept', value: '*/*', enabled: true, comment: '' },
      { id: 'h2', key: 'X-Off', value: '1', enabled: false, comment: '' },
    ],
    bodyType: 'json',
    body: '{}',
  });

  it('counts enabled keyed rows, auth and body in the badges', () => {
    render(<RequestSections request={request()} onChange={vi.fn()} />);
    const tab = (name: RegExp) => screen.getByRole('tab', { name });
    expect(tab(/^Params/)).toHaveTextContent('Params2');
    expect(tab(/^Authorization/)).toHaveTextContent(/^Authorization$/);
    expect(tab(/^Headers/)).toHaveTextContent('Headers1');
    expect(tab(/^Body/)).toHaveTextContent('Body1');
    expect(tab(/^Code/)).toHaveTextContent(/^Code$/);
  });

  it('disabling a parameter removes it from the URL, references kept byte for byte', () => {
    const patches: Partial<RequestModel>[] = [];
    render(
      <Harness initial={request()} onPatch={(patch) => patches.push(patch)}>
        {(r, onChange) => <RequestSections request={r} onChange={onChange} inputHistoryKeyPrefix="tab:t:v0" />}
      </Harness>,
    );
    fireEvent.click(screen.getAllByRole('switch', { name: 'Disable row' })[0]);
    expect(patches[0].url).toBe('{{baseUrl}}/a?y={{y}}');
    fireEvent.click(screen.getByRole('switch', { name: 'Enable row' }));
    expect(patches[1].url).toBe('{{baseUrl}}/a?x=1&y={{y}}');
  });

  it('follows the active section given by the owner, else its own choice', async () => {
    const user = userEvent.setup();
    const onSubTabChange = vi.fn();
    const { rerender } = render(
      <RequestSections request={request()} onChange={vi.fn()} activeSubTab="headers" onSubTabChange={onSubTabChange} />,
    );
    expect(screen.getByText('Preset headers')).toBeInTheDocument();
    await user.click(screen.getByRole('tab', { name: /^Auth/ }));
    expect(onSubTabChange).toHaveBeenCalledWith('auth');
    expect(screen.getByText('Preset headers')).toBeInTheDocument();
    rerender(<RequestSections request={request()} onChange={vi.fn()} />);
    await user.click(screen.getByRole('tab', { name: /^Auth/ }));
    expect(await screen.findByText('This request does not use any authorization.')).toBeInTheDocument();
  });

  it('applies a header preset to an existing row in other case', async () => {
    const patches: Partial<RequestModel>[] = [];
    const initial = {
      ...request(),
      headers: [{ id: 'h', key: 'content-type', value: 'text/plain', enabled: false, comment: '' }],
    };
    render(
      <Harness initial={initial} onPatch={(patch) => patches.push(patch)}>
        {(r, onChange) => <RequestSections request={r} onChange={onChange} activeSubTab="headers" />}
      </Harness>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Content-Type' }));
    expect(patches[0].headers).toEqual([
      { id: 'h', key: 'content-type', value: 'application/json', enabled: true, comment: '' },
    ]);
  });
});

describe('RequestSections after an edit elsewhere in the request', () => {
  const initial = (): RequestModel => ({
    ...createBlankRequest(),
    url: 'https://api.test/a?x=1',
    params: [{ id: 'p1', key: 'x', value: '1', enabled: true, comment: '' }],
    bodyType: 'json',
    body: '{}',
  });
  // [section, edit made elsewhere, what the section then shows or does]
  const cases: [string, EditorSubTab, Partial<RequestModel>, (patches: Partial<RequestModel>[]) => void][] = [
    [
      'the parameter table rewrites the URL as it is now',
      'params',
      { url: 'https://api.test/b?x=1' },
      (patches) => {
        fireEvent.click(screen.getByRole('switch', { name: 'Disable row' }));
        expect(patches[patches.length - 1].url).toBe('https://api.test/b');
      },
    ],
    [
      'the badge counts the rows as they are now',
      'body',
      { params: [] },
      () => expect(screen.getByRole('tab', { name: /^Params/ })).toHaveTextContent(/^Params$/),
    ],
    [
      'the authorization shows the token as it is now',
      'auth',
      { authType: 'bearer', authToken: 'typed' },
      () => expect(screen.getByRole('textbox', { name: 'Token' })).toHaveValue('typed'),
    ],
    [
      'a header preset finds the rows as they are now',
      'headers',
      { headers: [{ id: 'h', key: 'accept', value: 'text/plain', enabled: true, comment: '' }] },
      (patches) => {
        fireEvent.click(screen.getByRole('button', { name: 'Accept' }));
        expect(patches[patches.length - 1].headers?.map((h) => [h.key, h.value])).toEqual([
          ['accept', 'application/json'],
        ]);
      },
    ],
    [
      'the body type switch starts from the body as it is now',
      'body',
      { body: '{"typed":"yes"}' },
      (patches) => {
        fireEvent.click(screen.getByRole('radio', { name: 'x-www-form-urlencoded' }));
        expect(patches[patches.length - 1].bodyFields?.map((f) => [f.key, f.value])).toEqual([['typed', 'yes']]);
      },
    ],
  ];
  it.each(cases)('%s', (_name, section, edit, check) => {
    const patches: Partial<RequestModel>[] = [];
    render(
      <Harness initial={initial()} onPatch={(patch) => patches.push(patch)}>
        {(r, onChange) => (
          <>
            <RequestSections request={r} onChange={onChange} activeSubTab={section} />
            <button type="button" onClick={() => onChange(edit)}>
              edit elsewhere
            </button>
          </>
        )}
      </Harness>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'edit elsewhere' }));
    check(patches);
  });
});

describe('AuthEditor', () => {
  it('changing the type empties every credential, and the current type changes nothing', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    const request = { ...createBlankRequest(), authType: 'basic' as const, authUsername: 'u', authPassword: 'p' };
    render(<AuthEditor request={request} onChange={onChange} />);
    expect(screen.getByLabelText('Password')).toHaveAttribute('type', 'password');
    await user.click(screen.getByRole('button', { name: 'Auth type' }));
    await user.type(screen.getByPlaceholderText('Search auth type…'), 'bear');
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['Bearer Token']);
    await user.keyboard('{Enter}');
    expect(onChange).toHaveBeenCalledWith({
      authType: 'bearer',
      authToken: '',
      authUsername: '',
      authPassword: '',
      authApiKeyName: '',
      authApiKey: '',
    });
    onChange.mockClear();
    await user.click(screen.getByRole('button', { name: 'Auth type' }));
    await user.click(screen.getByRole('option', { name: 'Basic Auth' }));
    expect(onChange).not.toHaveBeenCalled();
  });
});

describe('BodyEditor', () => {
  it('Convert to JSON shows the error and keeps the body, then repairs', async () => {
    const patches: Partial<RequestModel>[] = [];
    const initial = { ...createBlankRequest(), bodyType: 'json' as const, body: '{{{' };
    const { rerender } = render(<BodyEditor request={initial} onChange={(p) => patches.push(p)} />);
    fireEvent.click(screen.getByRole('button', { name: 'Convert to JSON' }));
    expect(screen.getByRole('alert')).toHaveTextContent(CONVERT_FAILED_MESSAGE);
    expect(patches).toEqual([]);
    rerender(<BodyEditor request={{ ...initial, body: "{a: 'b'}" }} onChange={(p) => patches.push(p)} />);
    fireEvent.click(screen.getByRole('button', { name: 'Convert to JSON' }));
    expect(patches).toEqual([{ body: '{\n  "a": "b"\n}' }]);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  // The editor hands typed text over a frame later (a large one after a pause); a click that
  // leaves focus in the editor must still act on the text on screen.
  it.each([
    ['a small body', ''],
    ['a large body', ' '.repeat(LARGE_DOCUMENT_CHARS)],
  ])('Convert and Beautify act on text typed just before the click, in %s', async (_, padding) => {
    const patches: Partial<RequestModel>[] = [];
    function Owner() {
      const [request, setRequest] = useState<RequestModel>({
        ...createBlankRequest(),
        bodyType: 'json' as const,
        body: `{a: 1}${padding}`,
      });
      return (
        <BodyEditor
          request={request}
          onChange={(p) => {
            patches.push(p);
            setRequest((r) => ({ ...r, ...p }));
          }}
        />
      );
    }
    const { container } = render(<Owner />);
    const content = await waitFor(() => container.querySelector('.cm-content') ?? expect.fail('no editor yet'), {
      timeout: scaled(15_000),
    });
    const view = EditorView.findFromDOM(content as HTMLElement)!;
    const typeAfterBrace = (text: string) =>
      view.dispatch({ changes: { from: 1, insert: text }, userEvent: 'input.type' });

    typeAfterBrace('b: x, ');
    fireEvent.click(screen.getByRole('button', { name: 'Convert to JSON' }));
    expect(JSON.parse(patches.at(-1)!.body!)).toEqual({ b: 'x', a: 1 });

    typeAfterBrace('"c": 2, ');
    fireEvent.click(screen.getByRole('button', { name: 'Beautify' }));
    expect(patches.at(-1)!.body).toBe('{\n  "c": 2,\n  "b": "x",\n  "a": 1\n}');
  });

  it('Beautify of an empty body gives "{}"', () => {
    const onChange = vi.fn();
    render(<BodyEditor request={{ ...createBlankRequest(), bodyType: 'json' }} onChange={onChange} />);
    fireEvent.click(screen.getByRole('button', { name: 'Beautify' }));
    expect(onChange).toHaveBeenCalledWith({ body: '{}' });
  });

  it('switches the body type through the segmented buttons', () => {
    const onChange = vi.fn();
    render(<BodyEditor request={{ ...createBlankRequest(), bodyType: 'json', body: '{"a":1}' }} onChange={onChange} />);
    fireEvent.click(screen.getByRole('radio', { name: 'multipart/form-data' }));
    expect(onChange.mock.calls[0][0]).toMatchObject({ bodyType: 'multipart', body: '' });
  });
});

describe('BodyFieldsTable', () => {
  const fileRows = () => [
    {
      id: 'r1',
      key: 'doc',
      value: 'a.txt',
      enabled: true,
      comment: '',
      fieldType: 'file' as const,
      filePath: '/tmp/a.txt',
    },
  ];

  it('choosing Text drops the path and keeps the file name', () => {
    const onChange = vi.fn();
    render(<BodyFieldsTable rows={fileRows()} onChange={onChange} showTypeColumn />);
    fireEvent.click(screen.getByRole('radio', { name: 'Text' }));
    expect(onChange.mock.calls[0][0]).toEqual([
      { id: 'r1', key: 'doc', value: 'a.txt', enabled: true, comment: '', fieldType: 'text' },
    ]);
  });

  it('Browse asks the shell for one file and remembers it for the request', async () => {
    const invokeMock = vi.fn().mockResolvedValue('/home/me/photo.png');
    window.__KELU__ = { invoke: invokeMock, registerCallback: () => 1, unregisterCallback: () => {} };
    const onChange = vi.fn();
    const rows = [{ ...fileRows()[0], filePath: undefined, value: '' }];
    render(<BodyFieldsTable rows={rows} onChange={onChange} showTypeColumn requestId={42} />);
    expect(screen.getByLabelText('File name')).toHaveValue('file');
    fireEvent.click(screen.getByRole('button', { name: 'Browse' }));
    await waitFor(() => expect(onChange).toHaveBeenCalled());
    expect(invokeMock).toHaveBeenCalledWith('plugin:dialog|open', { options: { multiple: false } });
    expect(onChange.mock.calls[0][0][0]).toMatchObject({ filePath: '/home/me/photo.png', value: 'photo.png' });
    expect(attachRememberedFilePaths('42', [{ ...rows[0], value: 'photo.png' }])[0].filePath).toBe(
      '/home/me/photo.png',
    );
  });

  it('a cancelled dialog leaves the row alone', async () => {
    const invokeMock = vi.fn().mockResolvedValue(null);
    window.__KELU__ = { invoke: invokeMock, registerCallback: () => 1, unregisterCallback: () => {} };
    const onChange = vi.fn();
    render(<BodyFieldsTable rows={fileRows()} onChange={onChange} showTypeColumn />);
    fireEvent.click(screen.getByRole('button', { name: 'Browse' }));
    await waitFor(() => expect(invokeMock).toHaveBeenCalled());
    await act(async () => {});
    expect(onChange).not.toHaveBeenCalled();
  });
});

describe('VariableInput history', () => {
  function Field({ historyKey }: { historyKey?: string }) {
    const [value, setValue] = useState('');
    return <VariableInput value={value} onChange={setValue} historyKey={historyKey} aria-label="f" />;
  }

  it('undo continues across a re-created field with the same key', () => {
    vi.useFakeTimers();
    try {
      vi.setSystemTime(1_000);
      const { unmount } = render(<Field historyKey="tab:a:v0:url" />);
      const input = () => screen.getByRole('textbox', { name: 'f' }) as HTMLInputElement;
      fireEvent.change(input(), { target: { value: 'a' } });
      vi.setSystemTime(1_100);
      fireEvent.change(input(), { target: { value: 'ab' } });
      vi.setSystemTime(3_000);
      fireEvent.change(input(), { target: { value: 'abc' } });
      unmount();
      // The owner keeps the value; the field comes back under the same key.
      function Again() {
        const [value, setValue] = useState('abc');
        return <VariableInput value={value} onChange={setValue} historyKey="tab:a:v0:url" aria-label="f" />;
      }
      render(<Again />);
      fireEvent.keyDown(input(), { key: 'z', code: 'KeyZ', ctrlKey: true });
      expect(input().value).toBe('ab');
      fireEvent.keyDown(input(), { key: 'z', code: 'KeyZ', ctrlKey: true });
      expect(input().value).toBe('');
      fireEvent.keyDown(input(), { key: 'y', code: 'KeyY', ctrlKey: true });
      expect(input().value).toBe('ab');
    } finally {
      vi.useRealTimers();
    }
  });
});
