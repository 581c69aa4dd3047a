import type { ReactNode } from 'react';

/** A stand-in screen that says what will be mounted in its place. */
export function PlaceholderScreen({
  testId,
  title,
  children,
}: {
  testId: string;
  title: string;
  children?: ReactNode;
}) {
  return (
    <main className="pm-app pm-placeholder" data-testid={testId}>
      <h1 className="pm-placeholder__title">{title}</h1>
      {children ? <p className="pm-placeholder__text">{children}</p> : null}
    </main>
  );
}
