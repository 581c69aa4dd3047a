const marked = new Set<string>();

/**
 * Once per page load, gives the end of the next frame painted a performance mark named `name`
 * (the app benchmark measures start-up up to it); true the first time only.
 */
export function markNextPaintOnce(name: string): boolean {
  if (marked.has(name)) return false;
  marked.add(name);
  requestAnimationFrame(() => setTimeout(() => performance.mark?.(name), 0));
  return true;
}
