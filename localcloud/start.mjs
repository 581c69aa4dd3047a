// Starts localcloud from plain Node: `node localcloud/start.mjs [--port N] [--control-port N] [--data-dir D]`.
import { register } from 'tsx/esm/api';

register();
await import('./main.ts');
