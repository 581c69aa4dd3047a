// Stand-in for the local-store service the boot calls: the response display store load (not
// awaited by the first render).
export function hydrateResponseDisplayStore(): void {}
