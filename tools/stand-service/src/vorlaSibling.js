// A stand-in of the sibling music service on a loopback port of its own: the consent page that
// sends the person back to the return page, playback addresses, a generated audio file, artwork,
// the tracks of a shared list and sign-out.
import { createServer } from 'node:http';
import { randomBytes } from 'node:crypto';
import { pcmWav } from '../../sfx/pcmWav.mjs';
import { parseTarget, readJson, send } from './http.js';
import { bearerAccount, codeHash } from './routes/vorlaLink.js';

const SHAPE = /^[A-Za-z0-9_-]{22,128}$/;
const TRACK = /^[A-Za-z0-9_-]{11}$/;
const ACCOUNT = { id: 'vorla-alice', name: 'Алиса в Vorla' };
// A 1×1 grey PNG: the artwork of every track.
const ARTWORK = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNgAAAAAgABSK+kcQAAAABJRU5ErkJggg==', 'base64');
// Long enough that a test sees it playing, pauses it and seeks in it.
const TONE = pcmWav(8000, 8000 * 30, (i) => Math.sin((2 * Math.PI * 440 * i) / 8000) * 6000);
const escapeHtml = (text) => String(text).replace(/[&<>"']/g, (char) => `&#${char.charCodeAt(0)};`);

function consentPage(vorla, url, returnOrigins) {
  const [challenge, state, back] = ['challenge', 'state', 'return'].map((name) => url.searchParams.get(name) ?? '');
  if (url.searchParams.get('link') !== 'quorin' || !/^[A-Za-z0-9_-]{43}$/.test(challenge) || !SHAPE.test(state) || !returnOrigins.has(back)) return null;
  const code = randomBytes(32).toString('base64url');
  vorla.codes.set(codeHash(code), { challenge, state, account: ACCOUNT, used: false });
  const allow = `${back}/vorla/link.html#code=${code}&state=${state}`;
  const deny = `${back}/vorla/link.html#error=denied&state=${state}`;
  return `<!doctype html><html lang="ru"><head><meta charset="utf-8"><meta name="referrer" content="no-referrer"><title>Vorla: доступ для QUORIN</title></head><body><h1>QUORIN просит доступ к Vorla</h1><p>${escapeHtml(ACCOUNT.name)}</p><a href="${escapeHtml(allow)}">Разрешить</a> <a href="${escapeHtml(deny)}">Отказать</a></body></html>`;
}

function shareTracks(api, kind, id) {
  if (!['album', 'playlist'].includes(kind) || !/^[A-Za-z0-9_-]{2,128}$/.test(id)) return null;
  return Array.from({ length: 3 }, (_, i) => ({ id: `trk${id.slice(0, 4).padEnd(4, 'x')}000${i}`, title: `Трек ${i + 1}`, artist: 'Стенд', cover: `${api}/v1/img?t=${i}` }));
}

/** Starts the stand-in; `returnOrigins` are the service origins the consent page may send back to. */
export async function startVorlaSibling(vorla, { returnOrigins, pageOrigins, host = '127.0.0.1' }) {
  let api = '';
  const server = createServer(async (req, res) => {
    const url = parseTarget(req.url);
    if (!url) return send(res, 400, { error: 'bad-request' });
    const origin = req.headers.origin;
    if (origin && pageOrigins.has(origin)) {
      res.setHeader('access-control-allow-origin', origin);
      res.setHeader('access-control-allow-headers', 'authorization, content-type');
      res.setHeader('access-control-allow-methods', 'GET, POST');
      res.setHeader('vary', 'origin');
    }
    if (req.method === 'OPTIONS') return send(res, 204, '');
    const path = url.pathname;
    if (req.method === 'GET' && path === '/connect/quorin') {
      const page = consentPage(vorla, url, returnOrigins);
      if (!page) return send(res, 400, { error: 'bad-request' });
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' });
      return res.end(page);
    }
    if (req.method === 'GET' && /^\/v1\/audio\/[A-Za-z0-9_-]{11}\.wav$/.test(path)) {
      res.writeHead(200, { 'content-type': 'audio/wav', 'content-length': TONE.length, 'accept-ranges': 'none' });
      return res.end(TONE);
    }
    if (req.method === 'GET' && path === '/v1/img') {
      res.writeHead(200, { 'content-type': 'image/png', 'content-length': ARTWORK.length });
      return res.end(ARTWORK);
    }
    if (req.method === 'POST' && path === '/v1/signout') {
      const entry = bearerAccount(vorla, req.headers.authorization);
      if (entry) vorla.linked.delete(entry.device);
      return send(res, 204, '');
    }
    const caller = bearerAccount(vorla, req.headers.authorization);
    if (!caller) return send(res, 401, { error: { code: 'unauthorized' } });
    if (req.method === 'POST' && path === '/v1/playback') {
      const body = await readJson(req);
      const id = typeof body?.trackId === 'string' && body.trackId.startsWith('yt:') ? body.trackId.slice(3) : '';
      if (!TRACK.test(id)) return send(res, 400, { error: { code: 'bad-request' } });
      return send(res, 200, { url: `${api}/v1/audio/${id}.wav`, loudnessDb: 6 });
    }
    const share = /^\/v1\/yt\/share-tracks\/([a-z]+)\/([^/]+)$/.exec(path);
    if (req.method === 'GET' && share) {
      const tracks = shareTracks(api, share[1], share[2]);
      return tracks ? send(res, 200, { tracks }) : send(res, 404, { error: { code: 'not-found' } });
    }
    return send(res, 404, { error: { code: 'not-found' } });
  });
  await new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(0, host, done);
  });
  api = `http://${host}:${server.address().port}`;
  return { api, site: api, close: () => new Promise((done) => (server.closeAllConnections(), server.close(() => done()))) };
}
