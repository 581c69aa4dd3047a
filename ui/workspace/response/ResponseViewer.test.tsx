import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { StoredResponseInfo } from '../../model';
import { HttpStatusChip } from './HttpStatusChip';
import { ResponseMeta } from './ResponseMeta';
import { needsLargeTextView, ResponseViewer } from './ResponseViewer';

afterEach(cleanup);

const response: StoredResponseInfo = {
  status: 200,
  statusText: 'OK',
  ok: true,
  timeMs: 12.6,
  sizeBytes: 1024,
  headers: { 'content-type': 'text/html', 'x-one': '1' },
  body: '<p>Hello</p>',
  contentType: 'text/html',
};

describe('ResponseViewer', () => {
  it('shows the hint before any send', () => {
    render(<ResponseViewer />);
    expect(screen.getByTestId('response-empty')).toHaveTextContent('Click Send to get a response.');
    expect(screen.getByRole('heading', { name: 'Response' })).toBeInTheDocument();
  });

  it('shows the timer while sending', () => {
    render(<ResponseViewer isSending />);
    expect(screen.getByTestId('response-loading')).toHaveTextContent(/^Loading \d+\.\ds$/);
  });

  it('shows a cancelled send', () => {
    render(<ResponseViewer cancelled />);
    expect(screen.getByText('Request cancelled')).toBeInTheDocument();
    expect(screen.getByText('Cancelled')).toBeInTheDocument();
  });

  it.each([
    ['Environment variable not resolved: {{base}}', 'Environment could not resolve', 'Environment'],
    ['NetworkError: refused', 'Request failed before response', 'Network'],
  ])('the error card of %j', (message, title, badge) => {
    render(<ResponseViewer errorMessage={message} failedRequest={{ method: 'POST', url: '' }} />);
    expect(screen.getByText(title)).toBeInTheDocument();
    expect(screen.getByText(badge)).toBeInTheDocument();
    expect(screen.getByText('No URL')).toBeInTheDocument();
    expect(screen.getByTestId('request-error-message')).toHaveTextContent(message);
  });

  it('an error without a failed request shows only the badge', () => {
    render(<ResponseViewer errorMessage="Invalid header" />);
    expect(screen.getByText('Error')).toBeInTheDocument();
    expect(screen.queryByTestId('request-error-panel')).toBeNull();
  });

  it('shows the views of a response, headers in order and a sandboxed preview', async () => {
    const onModel = vi.fn();
    render(
      <ResponseViewer
        response={response}
        onModelTabActiveChange={onModel}
        canSaveAsExample
        onSaveAsExample={() => {}}
      />,
    );
    expect(screen.getAllByRole('tab').map((t) => t.textContent)).toEqual([
      'Response',
      'Preview',
      'Headers (2)',
      'Raw',
      'Model',
    ]);
    expect(screen.getByTestId('response-meta')).toHaveTextContent('200OK13 ms1.00 KB');
    expect(screen.getByRole('button', { name: 'Save as Example' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('tab', { name: 'Headers (2)' }));
    expect(screen.getByTestId('response-headers').textContent).toBe('content-typetext/htmlx-one1');
    fireEvent.click(screen.getByRole('tab', { name: 'Preview' }));
    const frame = screen.getByTitle('Response Preview');
    expect(frame.getAttribute('sandbox')).toBe('allow-scripts');
    expect(frame.getAttribute('srcdoc')).toContain('<body><p>Hello</p></body>');
    fireEvent.click(screen.getByRole('tab', { name: 'Model' }));
    expect(onModel).toHaveBeenLastCalledWith(true);
    // The generator panel comes from its own chunk.
    expect(await screen.findByTestId('model-generator-panel')).toBeInTheDocument();
  });

  it('the side placement says Example', () => {
    render(<ResponseViewer response={response} placement="right" canSaveAsExample onSaveAsExample={() => {}} />);
    expect(screen.getByRole('button', { name: 'Example' })).toBeInTheDocument();
  });

  it('keeps the body editor through the next send and shows the new body in it', async () => {
    const json = (n: number) => ({ ...response, body: `{"n":${n}}`, contentType: 'application/json' });
    const { rerender } = render(<ResponseViewer response={json(1)} />);
    const editor = await screen.findByRole('textbox', { name: 'Response body' });
    expect(editor).toHaveTextContent('"n": 1');
    rerender(<ResponseViewer response={null} isSending />);
    expect(screen.getByTestId('response-loading')).toBeVisible();
    expect(screen.getByTestId('response-body-editor')).not.toBeVisible();
    rerender(<ResponseViewer response={json(2)} />);
    expect(screen.getByTestId('response-body-editor')).toBeVisible();
    expect(screen.getByRole('textbox', { name: 'Response body' })).toBe(editor);
    await waitFor(() => expect(editor).toHaveTextContent('"n": 2'));
    // Another language is another editor.
    rerender(<ResponseViewer response={{ ...response, body: 'plain' }} />);
    await waitFor(() => expect(screen.getByRole('textbox', { name: 'Response body' })).toHaveTextContent('plain'));
    expect(screen.getByRole('textbox', { name: 'Response body' })).not.toBe(editor);
  });

  it('huge bodies skip the code editor', () => {
    expect(needsLargeTextView('x'.repeat(300_000))).toBe(true);
    expect(needsLargeTextView('a\n'.repeat(1000))).toBe(false);
    expect(needsLargeTextView('y'.repeat(20_000))).toBe(true);
    render(<ResponseViewer response={{ ...response, body: 'z'.repeat(400_000), contentType: 'text/plain' }} />);
    expect(screen.getByTestId('large-text-view')).toBeInTheDocument();
  });
});

describe('HttpStatusChip and ResponseMeta', () => {
  it.each<[number, string, string, string | null]>([
    [0, '', '—', null],
    [404, '', '404', 'HTTP 404'],
    [503, ' Service Unavailable ', '503', 'HTTP 503 Service Unavailable'],
  ])('status %d', (status, text, shown, title) => {
    const { container } = render(<HttpStatusChip status={status} statusText={text} />);
    const chip = container.firstElementChild as HTMLElement;
    expect(chip.querySelector('.pm-status-chip__code')?.textContent).toBe(shown);
    expect(chip.getAttribute('title')).toBe(title);
  });

  it('rounds the time', () => {
    render(<ResponseMeta status={200} statusText="OK" timeMs={12.6} sizeBytes={1023} />);
    expect(screen.getByTestId('response-meta')).toHaveTextContent('13 ms');
    expect(screen.getByTestId('response-meta')).toHaveTextContent('1023 B');
  });
});
