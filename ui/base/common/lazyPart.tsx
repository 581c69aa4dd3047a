// Parts of the window that the first screen does not show come from chunks of their own: the
// start then fetches and parses less script. Each chunk is loaded shortly after the start (see
// preloadLazyParts), so that a part is there at once when it is first shown.
import { type ComponentType, lazy, type ReactNode, Suspense, useState } from 'react';

type Loader = () => Promise<unknown>;
const loaders: Loader[] = [];
let preloaded = false;

/** A component from its own chunk; `load` fetches the chunk ahead of its first showing. */
export type LazyPart<P extends object> = ComponentType<P> & { load: () => Promise<ComponentType<P>> };

/**
 * A component from its own chunk, drawn as `fallback` (nothing by default) for the moment its
 * chunk takes to arrive.
 */
export function lazyPart<P extends object>(
  load: () => Promise<ComponentType<P>>,
  { fallback = null }: { fallback?: ReactNode } = {},
): LazyPart<P> {
  let loading: Promise<ComponentType<P>> | null = null;
  let loaded: ComponentType<P> | null = null;
  const once = () =>
    (loading ??= load().then(
      (component) => (loaded = component),
      (e: unknown) => {
        loading = null;
        throw e;
      },
    ));
  loaders.push(once);
  // A chunk already loaded (preloaded) is drawn in the same render: a thenable that answers at
  // once lets React take the component without suspending for a frame.
  const Lazy = lazy(() => {
    const ready = loaded;
    if (ready)
      return { then: (resolve: (m: { default: ComponentType<P> }) => void) => resolve({ default: ready }) } as Promise<{
        default: ComponentType<P>;
      }>;
    return once().then((component) => ({ default: component }));
  });
  function Part(props: P) {
    return (
      <Suspense fallback={fallback}>
        <Lazy {...props} />
      </Suspense>
    );
  }
  return Object.assign(Part, { load: once });
}

/**
 * A dialog from its own chunk, mounted from the first time it opens on (so that its closing is
 * drawn as before). `open` names its open prop.
 */
export function lazyDialog<P extends object>(
  open: NoInfer<keyof P & string>,
  load: () => Promise<ComponentType<P>>,
): LazyPart<P> {
  const Part = lazyPart(load);
  function LazyDialog(props: P) {
    const isOpen = props[open] === true;
    const [opened, setOpened] = useState(isOpen);
    if (isOpen && !opened) setOpened(true);
    return opened || isOpen ? <Part {...props} /> : null;
  }
  return Object.assign(LazyDialog, { load: Part.load });
}

/** Loads every lazy part's chunk, once; a chunk that fails is loaded again when it is shown. */
export function preloadLazyParts(): void {
  if (preloaded) return;
  preloaded = true;
  for (const load of loaders) load().catch(() => {});
}
