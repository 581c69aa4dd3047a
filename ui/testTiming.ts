// The time bounds of the web tests, stretched by the factor of the end-to-end waits
// (KELU_E2E_TIME_SCALE) on a slow or busy machine. Waits end as soon as what they wait for
// shows, so a generous bound costs a passing test nothing; only a wrong result fails.
export const TIME_SCALE = Number(process.env.KELU_E2E_TIME_SCALE || 2);

export const scaled = (ms: number): number => ms * TIME_SCALE;

/** Bound of a whole test or hook. */
export const TEST_TIMEOUT_MS = scaled(30_000);
/** Bound of a `findBy*` or `waitFor` that names none. */
export const WAIT_TIMEOUT_MS = scaled(10_000);
