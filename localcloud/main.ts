// Command line: starts localcloud with options from flags or LOCALCLOUD_* variables.
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { LocalCloud } from './server';

const here = dirname(fileURLToPath(import.meta.url));
const { values } = parseArgs({
  options: {
    host: { type: 'string' },
    port: { type: 'string' },
    'control-port': { type: 'string' },
    'data-dir': { type: 'string' },
    key: { type: 'string' },
    'no-seed': { type: 'boolean' },
    'release-port': { type: 'string' },
    'release-tls-key': { type: 'string' },
    'release-tls-cert': { type: 'string' },
  },
});

const env = process.env;
const num = (v: string | undefined, d: number) => (v !== undefined && v !== '' ? Number(v) : d);

function currentRelease(): Record<string, unknown>[] {
  try {
    const app = JSON.parse(readFileSync(resolve(here, '../config/app.json'), 'utf8'));
    return [
      {
        version: String(app.version),
        status: 'latest',
        windows_url: '',
        mac_url: '',
        linux_url: '',
        description: 'Current release.',
      },
    ];
  } catch {
    return [];
  }
}

const cloud = new LocalCloud({
  host: values.host ?? env.LOCALCLOUD_HOST ?? '127.0.0.1',
  port: num(values.port ?? env.LOCALCLOUD_PORT, 8787),
  controlPort: num(values['control-port'] ?? env.LOCALCLOUD_CONTROL_PORT, 8790),
  dataDir: values['data-dir'] ?? env.LOCALCLOUD_DATA_DIR ?? resolve(here, 'data'),
  appKey: values.key ?? env.LOCALCLOUD_APP_KEY ?? 'kelu-local-key',
  seedNewUsers: !(values['no-seed'] ?? env.LOCALCLOUD_NO_SEED === '1'),
  appVersions: currentRelease(),
  // The build's default update address (config/app.json); "none" serves releases on the main port only.
  releasePort:
    (values['release-port'] ?? env.LOCALCLOUD_RELEASE_PORT) === 'none'
      ? null
      : num(values['release-port'] ?? env.LOCALCLOUD_RELEASE_PORT, 8788),
  releaseTls: values['release-tls-key']
    ? { key: values['release-tls-key'], cert: values['release-tls-cert'] ?? '' }
    : null,
});

const { port, controlPort, releasePort } = await cloud.listen();
const releaseScheme = values['release-tls-key'] ? 'https' : 'http';
console.log(
  `[localcloud] listening on http://127.0.0.1:${port} (REST /api/users, socket /app/${cloud.appKey}); control on 127.0.0.1:${controlPort}` +
    (releasePort === null ? '' : `; releases on ${releaseScheme}://127.0.0.1:${releasePort}/releases/`),
);

const stop = () => {
  void cloud.close().then(() => process.exit(0));
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
