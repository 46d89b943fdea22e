// "/api/upload…" and the stored files: pictures and files posted as a form field `file`, kept in
// memory. Pictures (".webp" under "/m/…" and "/uploads/…") and the playback of media files ("/mf/…")
// are drawn by elements that carry no bearer token, so, as from a media host, their unguessable name
// is their key; a file's download ("/uploads/….f.…") is served only to a signed-in caller (bearer
// token or cookie). The answers the page reads from a HEAD: 401 without a session, 404 for an unknown
// file, 410 for an expired link or file, 403 for a link whose evidence signature does not match.
// Unused uploads can be handed back.
import { randomBytes } from 'node:crypto';
import { z } from 'zod';
import { readBytes, readJson, send } from '../http.js';
import { sessionOf, signedInSession } from './auth.js';
import { signedEvidence } from '../evidence.js';
import { STICKER_BYTES, stickerFits } from '../stickerFiles.js';

const FORM_LIMIT = 41 << 20;
const FILE_LIMIT = 40 << 20;
// Everything stored at once; the oldest files go first beyond it.
const STORE_LIMIT = 256 << 20;
const LIFETIME_MS = 24 * 3600 * 1000;

const HEX32 = () => randomBytes(16).toString('hex');
const STORED_PATH = /^\/(?:m|uploads)\/[0-9a-f]{32}(?:\.webp|\.f\.[a-z0-9]{1,8})$/;
// The playback address of a stored audio or video file: served inline with its media type.
const PLAYBACK_PATH = /^\/mf\/[0-9a-f]{32}\.f\.[a-z0-9]{1,8}$/;
const MEDIA_TYPES = { mp4: 'video/mp4', webm: 'video/webm', mov: 'video/quicktime', mkv: 'video/x-matroska', mp3: 'audio/mpeg', wav: 'audio/wav', ogg: 'audio/ogg', opus: 'audio/ogg', flac: 'audio/flac', m4a: 'audio/mp4', aac: 'audio/aac' };

const formType = z.string().regex(/^multipart\/form-data;\s*boundary=("?)([0-9A-Za-z'()+_,\-./:=? ]{1,70})\1\s*$/i);
const partHeaders = z.object({
  disposition: z.string().regex(/^form-data;/i),
  type: z.string().max(200).optional(),
});
const purpose = z.enum(['эмодзи', 'лицо', 'витрина', 'стикер']).optional();
const releaseBody = z.object({ url: z.string().max(200).regex(STORED_PATH) });
const expiry = z.string().regex(/^\d{1,12}$/).optional();

const stores = new WeakMap();
function storeOf(state) {
  if (!stores.has(state)) stores.set(state, new Map());
  return stores.get(state);
}

/** Keeps a picture the stand-in made itself (a server banner) under an upload path. */
export function keepPicture(state, path, bytes, type) {
  keep(state, path, { type, bytes, name: path.slice(path.lastIndexOf('/') + 1), at: Date.now() });
}

/** Takes the files of a removed message out of plain reach; they stay open to evidence addresses. */
export function withdrawUploads(state, attachments) {
  for (const attachment of attachments ?? []) {
    for (const address of [attachment?.url, attachment?.thumbUrl]) {
      const entry = typeof address === 'string' ? storeOf(state).get(address.split('?')[0]) : undefined;
      if (entry) entry.withdrawn = true;
    }
  }
}

/** A stored upload as kept: {bytes, type (read from the picture's header), owner, …}, or null. */
export const storedUpload = (state, path) => storeOf(state).get(path) ?? null;

/** Whether `path` is a face or banner picture that `owner` uploaded (judged by its bytes when it came). */
export function ownPicture(state, path, owner) {
  const entry = typeof path === 'string' && /^\/uploads\/[0-9a-f]{32}\.webp$/.test(path) ? storeOf(state).get(path) : null;
  return Boolean(entry && entry.owner === owner && entry.type.startsWith('image/'));
}

function keep(state, path, entry) {
  const store = storeOf(state);
  store.set(path, entry);
  let total = 0;
  for (const item of store.values()) total += item.bytes.length;
  for (const [key, item] of store) {
    if (total <= STORE_LIMIT) break;
    store.delete(key);
    total -= item.bytes.length;
  }
}

/** One field of a multipart form (`file` unless named): {name, type, bytes}, or null when there is none. */
export function formFile(contentType, body, field = 'file') {
  const type = formType.safeParse(contentType ?? '');
  if (!type.success) return null;
  const boundary = Buffer.from(`--${/boundary=("?)([^"]+)\1/i.exec(type.data)[2].trim()}`);
  let at = body.indexOf(boundary);
  while (at >= 0) {
    const start = at + boundary.length + 2;
    const headEnd = body.indexOf('\r\n\r\n', start);
    if (headEnd < 0) return null;
    const next = body.indexOf(Buffer.concat([Buffer.from('\r\n'), boundary]), headEnd);
    if (next < 0) return null;
    const lines = body.subarray(start, headEnd).toString('utf8').split('\r\n');
    const header = (name) => lines.find((line) => line.toLowerCase().startsWith(`${name}:`))?.slice(name.length + 1).trim();
    const parsed = partHeaders.safeParse({ disposition: header('content-disposition'), type: header('content-type') });
    if (parsed.success && new RegExp(`;\\s*name="${field}"`, 'i').test(parsed.data.disposition)) {
      const name = /;\s*filename="([^"]*)"/i.exec(parsed.data.disposition)?.[1] ?? '';
      return { name, type: parsed.data.type ?? 'application/octet-stream', bytes: body.subarray(headEnd + 4, next) };
    }
    at = next + 2;
  }
  return null;
}

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

/** Type, width and height from a PNG, GIF, JPEG or WebP header, each known by its full signature; null for anything else. */
export function pictureSize(bytes) {
  const ascii = (from, to) => bytes.subarray(from, to).toString('latin1');
  if (bytes.length >= 24 && bytes.subarray(0, 8).equals(PNG_SIGNATURE) && ascii(12, 16) === 'IHDR') return { type: 'image/png', width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
  if (bytes.length >= 10 && /^GIF8[79]a$/.test(ascii(0, 6))) return { type: 'image/gif', width: bytes.readUInt16LE(6), height: bytes.readUInt16LE(8) };
  if (bytes.length >= 30 && ascii(0, 4) === 'RIFF' && ascii(8, 12) === 'WEBP') {
    const chunk = ascii(12, 16);
    if (chunk === 'VP8X') return { type: 'image/webp', width: 1 + bytes.readUIntLE(24, 3), height: 1 + bytes.readUIntLE(27, 3) };
    if (chunk === 'VP8L') {
      const bits = bytes.readUInt32LE(21);
      return { type: 'image/webp', width: 1 + (bits & 0x3fff), height: 1 + ((bits >> 14) & 0x3fff) };
    }
    if (chunk === 'VP8 ') return { type: 'image/webp', width: bytes.readUInt16LE(26) & 0x3fff, height: bytes.readUInt16LE(28) & 0x3fff };
    return null;
  }
  if (bytes.length >= 4 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) {
    for (let at = 2; at + 9 < bytes.length; ) {
      if (bytes[at] !== 0xff) return null;
      const marker = bytes[at + 1];
      const length = bytes.readUInt16BE(at + 2);
      if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
        return { type: 'image/jpeg', width: bytes.readUInt16BE(at + 7), height: bytes.readUInt16BE(at + 5) };
      }
      at += 2 + length;
    }
  }
  return null;
}

async function receivedFile(req, res) {
  const form = formFile(req.headers['content-type'], await readBytes(req, FORM_LIMIT));
  if (!form) {
    send(res, 400, { error: 'no file' });
    return null;
  }
  if (form.name.trim() === '') {
    send(res, 400, { error: 'empty-name' });
    return null;
  }
  if (form.bytes.length > FILE_LIMIT) {
    send(res, 413, { error: 'too-large' });
    return null;
  }
  return form;
}

const DRAWN_PATH = /\.webp$/;

function storedEntry({ state, req, res, url, cookies }, path, drawn = DRAWN_PATH.test(path)) {
  if (!drawn) {
    const session = sessionOf(state, req, cookies);
    if (!session || session.revoked) return send(res, 401, { error: 'unauthorized' });
  }
  const until = expiry.safeParse(url.searchParams.get('e') ?? undefined);
  if (!until.success) return send(res, 400, { error: 'bad-request' });
  const signed = signedEvidence(state, path, url.searchParams);
  if (url.searchParams.has('s') && !signed) return send(res, 403, { error: 'forbidden' });
  const entry = storeOf(state).get(path);
  if (!entry || (entry.withdrawn && !signed)) return send(res, 404, { error: 'not-found' });
  if ((until.data !== undefined && Number(until.data) * 1000 <= Date.now()) || entry.at + LIFETIME_MS < Date.now()) {
    return send(res, 410, { error: 'expired' });
  }
  return entry;
}

function serveStored(context) {
  const { req, res, url } = context;
  const entry = storedEntry(context, url.pathname);
  if (!entry) return;
  res.writeHead(200, {
    'content-type': entry.type,
    'content-length': entry.bytes.length,
    'cache-control': 'private, max-age=3600',
    'x-content-type-options': 'nosniff',
    'content-disposition': `attachment; filename*=UTF-8''${encodeURIComponent(entry.name)}`,
  });
  res.end(req.method === 'HEAD' ? undefined : entry.bytes);
}

/** Playback of a stored media file, with byte ranges so the element can seek. */
function servePlayback(context) {
  const { req, res, url } = context;
  const entry = storedEntry(context, `/uploads/${url.pathname.slice('/mf/'.length)}`, true);
  if (!entry) return;
  if (!entry.media) return send(res, 404, { error: 'not-found' });
  const total = entry.bytes.length;
  const range = /^bytes=(\d{0,15})-(\d{0,15})$/.exec(req.headers.range ?? '');
  let from = 0;
  let to = total - 1;
  if (range && (range[1] !== '' || range[2] !== '')) {
    if (range[1] === '') from = Math.max(0, total - Number(range[2]));
    else {
      from = Number(range[1]);
      if (range[2] !== '') to = Math.min(to, Number(range[2]));
    }
    if (from > to || from >= total) {
      res.writeHead(416, { 'content-range': `bytes */${total}` });
      return res.end();
    }
  }
  const partial = Boolean(range);
  res.writeHead(partial ? 206 : 200, {
    'content-type': entry.media,
    'content-length': to - from + 1,
    'accept-ranges': 'bytes',
    'cache-control': 'private, max-age=3600',
    'x-content-type-options': 'nosniff',
    ...(partial ? { 'content-range': `bytes ${from}-${to}/${total}` } : {}),
  });
  res.end(req.method === 'HEAD' ? undefined : entry.bytes.subarray(from, to + 1));
}

const route = (method, pattern, handle) => ({ method, pattern, handle });

export const uploadPatterns = [
  route('POST', /^\/api\/upload$/, async ({ state, req, res, url, cookies }) => {
    const session = signedInSession(state, req, cookies, res);
    if (!session) return;
    const asked = purpose.safeParse(url.searchParams.get('для') ?? undefined);
    if (!asked.success) return send(res, 400, { error: 'bad-request' });
    const form = await receivedFile(req, res);
    if (!form) return;
    const size = pictureSize(form.bytes);
    if (!size) return send(res, 400, { error: 'not-image' });
    // The stand-in does not convert: a sticker comes as it will be kept.
    if (asked.data === 'стикер' && !stickerFits(size, form.bytes.length)) {
      return send(res, 422, { error: 'sticker-invalid', причина: form.bytes.length > STICKER_BYTES ? 'output-bytes' : 'dimensions' });
    }
    // Faces, covers, banners and stickers are upload paths the records that carry them accept; message pictures live under /m/.
    const path = ['лицо', 'витрина', 'стикер'].includes(asked.data) ? `/uploads/${HEX32()}.webp` : `/m/${HEX32()}.webp`;
    keep(state, path, { bytes: form.bytes, type: size.type, size: { width: size.width, height: size.height }, name: form.name, owner: session.steamId64, at: Date.now() });
    return send(res, 200, { url: path, thumbUrl: path, width: size.width, height: size.height, bytes: form.bytes.length, name: form.name });
  }),
  route('POST', /^\/api\/upload\/file$/, async ({ state, req, res, cookies }) => {
    const session = signedInSession(state, req, cookies, res);
    if (!session) return;
    const form = await receivedFile(req, res);
    if (!form) return;
    const extension = /\.([a-z0-9]{1,8})$/i.exec(form.name)?.[1]?.toLowerCase() ?? 'bin';
    const path = `/uploads/${HEX32()}.f.${extension}`;
    const playable = MEDIA_TYPES[extension];
    keep(state, path, { bytes: form.bytes, type: 'application/octet-stream', media: playable, name: form.name, owner: session.steamId64, at: Date.now() });
    const answer = { url: path, thumbUrl: path, width: 1, height: 1, kind: 'file', name: form.name, bytes: form.bytes.length };
    return send(res, 200, playable ? { ...answer, play: true } : answer);
  }),
  route('POST', /^\/api\/upload\/release$/, async ({ state, req, res, cookies }) => {
    const session = signedInSession(state, req, cookies, res);
    if (!session) return;
    const body = releaseBody.safeParse(await readJson(req));
    if (!body.success) return send(res, 400, { error: 'bad-request' });
    const entry = storeOf(state).get(body.data.url);
    if (entry?.owner === session.steamId64) storeOf(state).delete(body.data.url);
    return send(res, 204, '');
  }),
  route('GET', STORED_PATH, serveStored),
  route('HEAD', STORED_PATH, serveStored),
  route('GET', PLAYBACK_PATH, servePlayback),
  route('HEAD', PLAYBACK_PATH, servePlayback),
];
