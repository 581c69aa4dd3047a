// The moment after the next painted frame: work the user does not see yet waits for it, so the
// frame showing a change is not held up by it.

/** Once the next frame is painted (a task after its rendering), or a second at most. */
export function nextFrame(): Promise<void> {
  return new Promise((resolve) => {
    if (document.visibilityState === 'hidden') {
      setTimeout(resolve, 0); // no frames in a hidden page
      return;
    }
    const timer = setTimeout(resolve, 1000);
    requestAnimationFrame(() => setTimeout(() => (clearTimeout(timer), resolve()), 0));
  });
}
