import type { RequestModel, StoredResponseInfo } from '../../workspace/model';

// Stand-in for the model generator of the response's Model view.
export function ModelGeneratorPanel({
  response,
}: {
  request: RequestModel | undefined;
  response: StoredResponseInfo | null | undefined;
  isActive?: boolean;
}) {
  return (
    <div className="pm-placeholder" data-testid="model-generator-panel">
      <p className="pm-placeholder__text">
        {response ? 'Models generated from this response appear here.' : 'Send the request to generate models.'}
      </p>
    </div>
  );
}
