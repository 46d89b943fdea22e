// Serves the built web client, so that the page and the service share one origin as they do in a
// browser. Every application path gets the boot document.
import { createHash } from 'node:crypto';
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
  '.txt': 'text/plain; charset=utf-8',
  '.xml': 'application/xml; charset=utf-8',
  '.webp': 'image/webp',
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

// The shell's page policy as it reads for a page served from the stand-in's own origin; each page's
// inline scripts are admitted by their hashes, as the shell admits them.
const PAGE_POLICY = [
  "default-src 'self'",
  "script-src 'self' 'wasm-unsafe-eval'",
  "style-src 'self' 'unsafe-inline'",
  "img-src 'self' data: blob:",
  "font-src 'self' data:",
  "connect-src 'self'",
  "media-src 'self' blob: mediastream:",
  "worker-src 'self' blob:",
  "frame-ancestors 'none'",
  "base-uri 'self'",
  "object-src 'none'",
];

const INLINE_SCRIPT = /<script(\s[^>]*)?>([\s\S]*?)<\/script>/gi;
const DATA_BLOCK = /\btype\s*=\s*"(?!module"|text\/javascript")[^"]*"/i;

export function pagePolicy(html) {
  const hashes = [];
  for (const [, attributes = '', source] of html.replace(/<!--[\s\S]*?-->/g, '').matchAll(INLINE_SCRIPT)) {
    if (/\bsrc\s*=/i.test(attributes) || DATA_BLOCK.test(attributes)) continue;
    hashes.push(`'sha256-${createHash('sha256').update(source).digest('base64')}'`);
  }
  return PAGE_POLICY.map((directive) => (directive.startsWith('script-src') && hashes.length > 0 ? `${directive} ${hashes.join(' ')}` : directive)).join('; ');
}

// A public path is served from its static copy, as the service's web host serves it ("/" from home.html).
async function documentOf(root, pathname) {
  const plain = pathname.replace(/\/+$/, '') || '/';
  if (plain === '/') return (await fileIn(root, '/home.html')) ?? (await fileIn(root, '/index.html'));
  if (extname(plain) === '' && !plain.slice(1).includes('/')) {
    const copy = await fileIn(root, `${plain}.html`);
    if (copy) return copy;
  }
  return fileIn(root, pathname);
}

/**
 * `head` is markup put at the end of an HTML document's head, where the stand-in names its
 * services; `withPolicy` sends the shell's page policy with every HTML page.
 */
export async function serveStatic(root, pathname, res, head = '', withPolicy = false) {
  let file = await documentOf(root, pathname);
  if (!file && extname(pathname) === '') file = await fileIn(root, '/index.html');
  if (!file) return false;
  let body = await readFile(file);
  const html = extname(file) === '.html';
  if (head && html) body = Buffer.from(body.toString('utf8').replace('</head>', `${head}</head>`));
  res.writeHead(200, {
    'content-type': TYPES[extname(file)] ?? 'application/octet-stream',
    // The build names every file under assets/ by a hash of its content: a browser may keep it for
    // good. The documents and the worker that name those files are asked for again on every load.
    'cache-control': pathname.startsWith('/assets/') ? 'public, max-age=31536000, immutable' : 'no-cache',
    ...(html && withPolicy ? { 'content-security-policy': pagePolicy(body.toString('utf8')) } : {}),
  });
  res.end(body);
  return true;
}
