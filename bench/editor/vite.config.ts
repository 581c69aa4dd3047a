import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';
import { buildConfigModule } from '../../ui/vite.config.ts';

const here = dirname(fileURLToPath(import.meta.url));

export default defineConfig({
  root: here,
  base: './',
  plugins: [react(), buildConfigModule()],
  logLevel: 'warn',
  build: { outDir: process.env.BENCH_OUT, emptyOutDir: true, chunkSizeWarningLimit: 8192 },
});
