// Serves the built web client, so that the page and the service share one origin as they do in a
// browser. Every application path gets the boot document.
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
  '.wasm': 'application/wasm',
};

async function fileIn(root, path) {
  const full = normalize(join(root, decodeURIComponent(path)));
  if (!full.startsWith(root.endsWith(sep) ? root : root + sep)) return null;
  try {
    return (await stat(full)).isFile() ? full : null;
  } catch {
    return null;
  }
}

/** `head` is markup put at the end of an HTML document's head, where the stand-in names its services. */
export async function serveStatic(root, pathname, res, head = '') {
  let file = await fileIn(root, pathname === '/' ? '/index.html' : pathname);
  if (!file && extname(pathname) === '') file = await fileIn(root, '/index.html');
  if (!file) return false;
  let body = await readFile(file);
  if (head && extname(file) === '.html') body = Buffer.from(body.toString('utf8').replace('</head>', `${head}</head>`));
  res.writeHead(200, {
    'content-type': TYPES[extname(file)] ?? 'application/octet-stream',
    // The build names every file under assets/ by a hash of its content: a browser may keep it for
    // good. The documents and the worker that name those files are asked for again on every load.
    'cache-control': pathname.startsWith('/assets/') ? 'public, max-age=31536000, immutable' : 'no-cache',
  });
  res.end(body);
  return true;
}
