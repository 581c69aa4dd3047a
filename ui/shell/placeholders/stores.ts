// The local-store service the boot calls: the response display store load (not awaited by the
// first render).
export { hydrateResponseDisplayStore } from '../../workspace/response/useResponseDisplayStore';
