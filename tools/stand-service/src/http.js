// Small helpers over node:http: bodies, JSON answers, cookies, request targets and the cross-origin
// rules that the desktop shell's page (served from its own origin) needs.

/** Reads the request body's bytes, refusing more than the limit. */
export function readBytes(req, limit = 1 << 20) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > limit) {
        reject(Object.assign(new Error('body too large'), { status: 413 }));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

/** Reads the request body as text, refusing more than the limit. */
export async function readBody(req, limit = 1 << 20) {
  return (await readBytes(req, limit)).toString('utf8');
}

export async function readJson(req, limit) {
  const text = await readBody(req, limit);
  if (text === '') return {};
  try {
    const value = JSON.parse(text);
    return value && typeof value === 'object' && !Array.isArray(value) ? value : null;
  } catch {
    return null;
  }
}

export function send(res, status, body, headers = {}) {
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  res.writeHead(status, {
    'content-type': typeof body === 'string' ? 'text/plain; charset=utf-8' : 'application/json; charset=utf-8',
    'cache-control': 'no-store',
    ...headers,
  });
  res.end(text);
}

/** The request's cookies; a value that is not valid percent-encoding is kept as it came. */
export function parseCookies(req) {
  const out = {};
  for (const part of (req.headers.cookie ?? '').split(';')) {
    const at = part.indexOf('=');
    if (at > 0) out[part.slice(0, at).trim()] = decodedOrRaw(part.slice(at + 1).trim());
  }
  return out;
}

function decodedOrRaw(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/** The request target as a URL, or null when it is not one (such as "http://["). */
export function parseTarget(target) {
  try {
    return new URL(target ?? '/', 'http://stand.invalid');
  } catch {
    return null;
  }
}

export function sessionCookie(value, maxAge) {
  return `quoval_session=${encodeURIComponent(value)}; Path=/; HttpOnly; SameSite=Lax; Max-Age=${maxAge}`;
}

const EXPOSED = 'x-quoval-token, retry-after, x-request-id, date';
// Every header the client's requests carry: the desktop page is another origin, so each is preflighted.
const ALLOWED = 'content-type, authorization, idempotency-key, x-quoval-caps, x-quorin-login-window, x-quorin-admin-mfa, x-quorin-bot-portal, x-quorin-bot-token-version, x-quorin-bot-installation-version';

/**
 * Cross-origin answers for the pages the stand-in serves: its own origin and the desktop shell's
 * own page. A request from any other origin is refused (false).
 */
export function allowOrigin(req, res, allowed) {
  const origin = req.headers.origin;
  if (origin === undefined) return true;
  if (!allowed.has(origin)) return false;
  res.setHeader('access-control-allow-origin', origin);
  res.setHeader('access-control-allow-credentials', 'true');
  res.setHeader('access-control-expose-headers', EXPOSED);
  res.setHeader('vary', 'origin');
  if (req.method === 'OPTIONS') {
    res.setHeader('access-control-allow-methods', 'GET, HEAD, POST, PUT, PATCH, DELETE');
    res.setHeader('access-control-allow-headers', ALLOWED);
    res.setHeader('access-control-max-age', '600');
  }
  return true;
}
