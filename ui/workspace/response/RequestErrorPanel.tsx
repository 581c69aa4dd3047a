import { AlertTriangle, Layers } from 'lucide-react';
import { methodClassName } from '../../model';
import type { StoredFailedRequest } from './displayEntry';

export type RequestErrorPanelProps = {
  message: string;
  failedRequest: StoredFailedRequest;
  compact?: boolean;
};

const envReference = /\{\{[^}]+\}\}/;

export function isEnvironmentError(message: string): boolean {
  return envReference.test(message) || /environment variable/i.test(message);
}

export function RequestErrorPanel({ message, failedRequest, compact }: RequestErrorPanelProps) {
  const env = isEnvironmentError(message);
  const url = failedRequest.url;
  return (
    <div className={`pm-request-error${compact ? ' pm-request-error--compact' : ''}`} data-testid="request-error-panel">
      <div className="pm-request-error__glows" aria-hidden="true">
        <div className="pm-request-error__glow pm-request-error__glow--accent" />
        <div className="pm-request-error__glow pm-request-error__glow--rose" />
      </div>
      <div className={`pm-request-error__card pm-request-error__card--${env ? 'env' : 'network'}`}>
        <div className="pm-request-error__head">
          <div className="pm-request-error__icon" aria-hidden="true">
            {env ? <Layers size={22} /> : <AlertTriangle size={22} />}
          </div>
          <div className="pm-request-error__heading">
            <div className="pm-request-error__badges">
              <span className="pm-request-error__badge">{env ? 'Environment' : 'Network'}</span>
              <span className="pm-request-error__label">Error</span>
            </div>
            <h3 className="pm-request-error__title">
              {env ? 'Environment could not resolve' : 'Request failed before response'}
            </h3>
            <p className="pm-request-error__hint">
              {env
                ? 'Check active project environments, fill missing values, then send again.'
                : 'Review the URL, network access, proxy, and request settings.'}
            </p>
          </div>
        </div>
        <div className="pm-request-error__details">
          <div className="pm-request-error__details-title">Details</div>
          <pre className="pm-request-error__message" data-testid="request-error-message">
            {message}
          </pre>
        </div>
        <div className="pm-request-error__footer">
          <span className={`pm-request-error__method ${methodClassName(failedRequest.method)}`}>
            {failedRequest.method}
          </span>
          <span className="pm-request-error__url" title={url || undefined}>
            {url || 'No URL'}
          </span>
        </div>
      </div>
    </div>
  );
}
