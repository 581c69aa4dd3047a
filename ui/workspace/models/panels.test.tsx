import { act, cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createBlankRequest, type RequestModel } from '../../model';
import { CodeSnippetPanel } from '../snippets/CodeSnippetPanel';
import { ModelGeneratorPanel } from './ModelGeneratorPanel';

vi.mock('../editor/CodeEditor', () => ({
  CodeEditor: ({ value }: { value: string }) => <pre data-testid="code">{value}</pre>,
}));
vi.mock('../environments/EnvironmentProvider', () => ({
  useActiveEnvironments: () => [{ id: 1, name: 'host', value: 'api.test' }],
}));

type Deferred = { resolve: (v: string) => void; reject: (e: unknown) => void; lang: string };
const runs: Deferred[] = [];
vi.mock('./generateModels', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  generateModels: (input: { lang: string }) =>
    new Promise<string>((resolve, reject) => runs.push({ resolve, reject, lang: input.lang })),
}));

const request = (patch: Partial<RequestModel> = {}): RequestModel => ({
  ...createBlankRequest('Get user #1'),
  id: 'srv:1',
  url: '{{host}}/users',
  ...patch,
});

afterEach(() => {
  cleanup();
  runs.length = 0;
});

describe('CodeSnippetPanel', () => {
  it('starts on cURL with the variables substituted, switches language and copies', async () => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    render(<CodeSnippetPanel request={request()} />);
    expect(screen.getByRole('button', { name: 'cURL' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByTestId('code')).toHaveTextContent("curl -X GET 'http://api.test/users'");
    await userEvent.click(screen.getByRole('button', { name: 'Python' }));
    expect(screen.getByTestId('code')).toHaveTextContent('import requests');
    await userEvent.click(screen.getByRole('button', { name: 'Copy' }));
    expect(writeText).toHaveBeenCalledWith(expect.stringContaining('url="http://api.test/users"'));
    expect(screen.getByRole('button', { name: 'Copied' })).toBeInTheDocument();
  });

  it('asks for a URL when there is none', () => {
    render(<CodeSnippetPanel request={request({ url: '' })} />);
    expect(screen.getByTestId('code')).toHaveTextContent(
      '// Enter a valid URL to generate sample code for this request.',
    );
  });
});

describe('ModelGeneratorPanel', () => {
  it('shows only the newest run, whatever order the runs finish in', async () => {
    const response = {
      status: 200,
      statusText: 'OK',
      ok: true,
      timeMs: 1,
      sizeBytes: 2,
      headers: {},
      body: '{"id":1}',
      contentType: 'application/json',
    };
    render(<ModelGeneratorPanel request={request()} response={response} />);
    expect(screen.getByText('Generating…')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Go' }));
    expect(runs.map((r) => r.lang)).toEqual(['typescript', 'go']);
    await act(async () => runs[1].resolve('type Go struct'));
    await act(async () => runs[0].resolve('interface Ts'));
    expect(screen.getByTestId('code')).toHaveTextContent('type Go struct');
    expect(screen.queryByText('Generating…')).toBeNull();
  });

  it('fills the type names from the request and shows a failure as a comment', async () => {
    render(<ModelGeneratorPanel request={request()} response={null} />);
    expect(screen.getByDisplayValue('Getuser1Request')).toBeInTheDocument();
    expect(screen.getByDisplayValue('Getuser1Response')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Request' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Response' })).toBeDisabled();
    await act(async () => runs[0].reject(new Error('bad sample')));
    expect(screen.getByTestId('code')).toHaveTextContent('// bad sample');
  });
});
