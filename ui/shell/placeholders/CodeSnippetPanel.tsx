import type { RequestModel } from '../../workspace/model';

// Stand-in for the code snippet panel of the request's Code section.
export function CodeSnippetPanel({ request }: { request: RequestModel }) {
  return (
    <div className="pm-dashed" data-testid="code-snippet-panel">
      Code snippets for {request.method} requests are shown here.
    </div>
  );
}
