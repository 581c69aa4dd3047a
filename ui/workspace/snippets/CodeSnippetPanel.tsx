import { Check, Copy } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { CodeEditor } from '../editor/CodeEditor';
import { useActiveEnvironments } from '../environments/EnvironmentProvider';
import type { RequestModel } from '../../model';
import { generateSnippet, snippetLanguages, type SnippetLanguage } from './generateSnippet';
import { buildSnippetRequest } from './snippetRequest';
import './snippets.css';

const noUrlText = '// Enter a valid URL to generate sample code for this request.';

/** Writes the text to the clipboard; "Copied" shows for 2 s. A refused write is ignored. */
export function useCopyFeedback() {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  const copy = async (text: string) => {
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      return;
    }
    setCopied(true);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), 2000);
  };
  return { copied, copy };
}

export function CopyButton({ text, disabled }: { text: string; disabled?: boolean }) {
  const { copied, copy } = useCopyFeedback();
  return (
    <button type="button" className="pm-btn pm-snippet__copy" disabled={disabled} onClick={() => void copy(text)}>
      {copied ? <Check size={14} aria-hidden /> : <Copy size={14} aria-hidden />}
      {copied ? 'Copied' : 'Copy'}
    </button>
  );
}

export function CodeSnippetPanel({ request }: { request: RequestModel }) {
  const [language, setLanguage] = useState<SnippetLanguage>('curl');
  const variables = useActiveEnvironments();
  const snippetRequest = useMemo(() => buildSnippetRequest(request, variables), [request, variables]);
  const text = snippetRequest ? generateSnippet(language, snippetRequest) : noUrlText;
  const editorLanguage = snippetLanguages.find((l) => l.id === language)?.editorLanguage ?? 'shell';

  return (
    <div className="pm-snippet" data-testid="code-snippet-panel">
      <div className="pm-snippet__head">
        <p className="pm-snippet__note">
          Sample code for the current request (headers, auth, body, and query params). Environment placeholders stay as{' '}
          <code>{'{{name}}'}</code> where not resolved in the editor.
        </p>
        <CopyButton text={text} />
      </div>
      <div className="pm-snippet__choices" role="group" aria-label="Language">
        {snippetLanguages.map((l) => (
          <button
            type="button"
            key={l.id}
            aria-pressed={l.id === language}
            className={`pm-snippet__choice${l.id === language ? ' is-on' : ''}`}
            onClick={() => setLanguage(l.id)}
          >
            {l.label}
          </button>
        ))}
      </div>
      <div className="pm-snippet__code">
        <CodeEditor
          value={text}
          language={editorLanguage}
          height={280}
          options={{ readOnly: true, ariaLabel: 'Sample code' }}
        />
      </div>
    </div>
  );
}
