import { PlaceholderScreen } from './PlaceholderScreen';

// Stand-ins for the window-level close and load-error pieces: the close guard that asks before
// unsaved tabs are discarded, and the screen shown when the workspace list cannot be loaded.
export function AppCloseGuard() {
  return null;
}

export function LoadErrorScreen({
  title = 'Something went wrong',
  message = "We couldn't load your data. Please check your connection and try again.",
  onRetry,
}: {
  title?: string;
  message?: string;
  onRetry?: () => void;
}) {
  return (
    <PlaceholderScreen testId="load-error" title={title}>
      <span>{message}</span>
      {onRetry ? (
        <>
          <br />
          <button type="button" className="pm-btn pm-btn--primary" onClick={onRetry}>
            Try again
          </button>
        </>
      ) : null}
    </PlaceholderScreen>
  );
}
