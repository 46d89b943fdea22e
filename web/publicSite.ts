// The public site's build step: the Unbounded font files from their npm package, and after the
// bundle the static pages and crawler files, rendered in Node by the site's own modules.
import { readFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { createRequire } from 'node:module';
import react from '@vitejs/plugin-react';
import { createServer, type Plugin } from 'vite';

const require = createRequire(import.meta.url);
const fontDir = resolve(dirname(require.resolve('@fontsource-variable/unbounded/package.json')), 'files');
const FONTS = { 'fonts/unbounded-cyrillic.woff2': 'unbounded-cyrillic-wght-normal.woff2', 'fonts/unbounded-latin.woff2': 'unbounded-latin-wght-normal.woff2' };

interface SiteModule {
  buildSiteFiles(indexHtml: string): Promise<Map<string, string>>;
}

interface PictureModule {
  pictureFiles(deflate: (raw: Uint8Array) => Uint8Array): Map<string, Uint8Array>;
}

export function publicSite(outDir: string, define: Record<string, string>): Plugin {
  return {
    name: 'public-site',
    apply: 'build',
    generateBundle() {
      for (const [fileName, file] of Object.entries(FONTS)) this.emitFile({ type: 'asset', fileName, source: readFileSync(resolve(fontDir, file)) });
    },
    async closeBundle() {
      const renderer = await createServer({
        configFile: false,
        root: import.meta.dirname,
        logLevel: 'error',
        appType: 'custom',
        define,
        plugins: [react()],
        server: { middlewareMode: true, hmr: false, ws: false },
        optimizeDeps: { noDiscovery: true, include: [] },
      });
      try {
        const site = (await renderer.ssrLoadModule('/src/features/site/staticSite.tsx')) as SiteModule;
        const pictures = (await renderer.ssrLoadModule('/src/features/site/pictureFiles.ts')) as PictureModule;
        const files = [...(await site.buildSiteFiles(await readFile(resolve(outDir, 'index.html'), 'utf8'))), ...pictures.pictureFiles((raw) => deflateSync(raw, { level: 9 }))];
        for (const [name, content] of files) {
          const target = resolve(outDir, name);
          await mkdir(dirname(target), { recursive: true });
          await writeFile(target, content);
        }
      } finally {
        await renderer.close();
      }
    },
  };
}
