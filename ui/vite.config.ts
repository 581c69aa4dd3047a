/// <reference types="vitest/config" />
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig, type Plugin } from 'vite';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');

// The build settings of config/app.json, each overridable by a KELU_* variable (CMake passes its
// cache entries this way). The interface reads them from the one virtual module below.
function buildSettings(): Record<string, string> {
  const app = JSON.parse(readFileSync(resolve(root, 'config/app.json'), 'utf8'));
  const b = app.build ?? {};
  const pick = (env: string, fallback: unknown) => {
    const v = process.env[env];
    return v !== undefined && v !== '' ? v : String(fallback ?? '');
  };
  return {
    appVersion: String(app.version ?? ''),
    productName: String(app.productName ?? ''),
    apiBaseUrl: pick('KELU_API_BASE_URL', b.apiBaseUrl),
    pusherKey: pick('KELU_PUSHER_KEY', b.pusherKey),
    pusherHost: pick('KELU_PUSHER_HOST', b.pusherHost),
    pusherPort: pick('KELU_PUSHER_PORT', b.pusherPort),
    publicIpUrl: pick('KELU_PUBLIC_IP_URL', b.publicIpUrl),
    proxyTestUrl: pick('KELU_PROXY_TEST_URL', b.proxyTestUrl),
    mcpServerUrl: pick('KELU_MCP_SERVER_URL', b.mcpServerUrl),
    modelGeneratorUrl: pick('KELU_MODEL_GENERATOR_URL', b.modelGeneratorUrl),
    sentryDsn: pick('KELU_SENTRY_DSN', b.sentryDsn),
  };
}

export function buildConfigModule(): Plugin {
  const id = 'virtual:kelu-build-config';
  return {
    name: 'kelu-build-config',
    resolveId: (source) => (source === id ? '\0' + id : null),
    load: (loaded) => (loaded === '\0' + id ? `export default ${JSON.stringify(buildSettings())};` : null),
  };
}

// The style sheets before the interface's script: their faces then load while the script is
// still arriving (public/start-faces.js), instead of after it has run.
export function styleSheetsFirst(): Plugin {
  return {
    name: 'kelu-style-sheets-first',
    transformIndexHtml: {
      order: 'post',
      handler(html) {
        const sheets = html.match(/\s*<link rel="stylesheet"[^>]*>/g) ?? [];
        if (sheets.length === 0 || !html.includes('<script type="module"')) return html;
        let rest = html;
        for (const sheet of sheets) rest = rest.replace(sheet, '');
        const at = rest.search(/<script type="module"/);
        return rest.slice(0, at) + sheets.map((s) => s.trim()).join('\n    ') + '\n    ' + rest.slice(at);
      },
    },
  };
}

export default defineConfig({
  root: here,
  base: './',
  plugins: [react(), buildConfigModule(), styleSheetsFirst()],
  publicDir: resolve(here, 'public'),
  build: {
    outDir: process.env.KELU_WEB_OUT || resolve(root, 'dist'),
    emptyOutDir: true,
    chunkSizeWarningLimit: 4096,
    // A lazy chunk's imports come through the same local scheme in a moment; preloading them
    // only fetches each twice (WebKit keeps no unused resource here) and adds a polyfill.
    modulePreload: false,
  },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.{ts,tsx}'],
    setupFiles: [resolve(here, 'test-setup.ts')],
    root: here,
  },
});
