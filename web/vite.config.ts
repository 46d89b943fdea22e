import { resolve } from 'node:path';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The native build passes its own output folder; by hand the pages land in ../build/web.
const outDir = process.env.QUORIN_WEB_OUT ?? resolve(__dirname, '../build/web');

export default defineConfig({
  plugins: [react()],
  build: {
    outDir,
    emptyOutDir: true,
    // The shell's engine is Chromium 102; the same pages also run in current browsers.
    target: 'chrome102',
    rollupOptions: {
      input: {
        index: resolve(__dirname, 'index.html'),
        offline: resolve(__dirname, 'offline.html'),
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
  },
});
