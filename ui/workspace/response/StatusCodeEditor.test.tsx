import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

afterEach(cleanup);
import { StatusCodeEditor } from './StatusCodeEditor';

function setup(status: number, statusText: string) {
  const onChange = vi.fn();
  render(<StatusCodeEditor status={status} statusText={statusText} onChange={onChange} />);
  const code = screen.getByLabelText('HTTP status code') as HTMLInputElement;
  return { onChange, code };
}

describe('StatusCodeEditor', () => {
  it.each<[string, number, string, string, unknown]>([
    [
      '404 after the standard phrase takes its phrase',
      200,
      'OK',
      '404',
      { status: 404, statusText: 'Not Found', ok: false },
    ],
    ['404 after a custom text keeps it', 200, 'All good', '404', { status: 404, statusText: 'All good', ok: false }],
    ['451 has no phrase and keeps the text', 200, 'OK', '451', { status: 451, statusText: 'OK', ok: false }],
    ['a blank text takes the phrase', 404, '', '201', { status: 201, statusText: 'Created', ok: true }],
  ])('%s', (_label, status, text, typed, expected) => {
    const { onChange, code } = setup(status, text);
    fireEvent.change(code, { target: { value: typed } });
    fireEvent.blur(code);
    expect(onChange).toHaveBeenCalledWith(expected);
  });

  it('99 is not a status: the field goes back', () => {
    const { onChange, code } = setup(200, 'OK');
    fireEvent.change(code, { target: { value: '99' } });
    fireEvent.blur(code);
    expect(onChange).not.toHaveBeenCalled();
    expect(code.value).toBe('200');
  });

  it('keeps digits only, three at most', () => {
    const { code } = setup(200, 'OK');
    fireEvent.change(code, { target: { value: '4a0b44' } });
    expect(code.value).toBe('404');
  });

  it('presets set the code and its phrase', () => {
    const { onChange, code } = setup(200, 'OK');
    expect(screen.getByRole('button', { name: 'Set status 200 OK' })).toHaveAttribute('aria-pressed', 'true');
    fireEvent.click(screen.getByRole('button', { name: 'Set status 503 Service Unavailable' }));
    expect(onChange).toHaveBeenCalledWith({ status: 503, statusText: 'Service Unavailable', ok: false });
    expect(code.value).toBe('503');
  });

  it('the message field shows only a text of its own', () => {
    setup(200, 'OK');
    const message = screen.getByLabelText('HTTP status message') as HTMLInputElement;
    expect(message.value).toBe('');
    expect(message.placeholder).toBe('OK');
  });
});
