// Test mode: the stand-in holds its own JSON answers and gateway frames to the page's wire schemas
// (compiled from the web client into web-shared/), so an answer or frame the page would drop or
// misread fails the test run instead of passing as a quiet empty list. Only routes the page reads
// with a named wire schema are listed; answers of other routes and refusals are not checked. Frames
// follow the page's own table of frame types.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const wire = require('../web-shared/wire/index.js');
const { FRAME_FAMILY_SCHEMAS, FRAME_SCHEMA_BY_TYPE } = require('../web-shared/wire/frameSchemas.js');

const id = '[^/]+';
// [method, path pattern, the answer's schema (null: none of its own), for answers the page reads
// record by record where the records are and their schema, and parts the page reads with schemas
// of their own when present]
const grantParts = [['connection', 'voiceRegionConnectionSchema'], ['dmRecovery', 'voiceDmGrantRecoverySchema'], ['audioParent', 'voiceCallSessionSchema']];
// The audio leg's token asked after the page leg joined names its call session (`audioParent`):
// the page reads that answer by its parts alone, never as a grant.
const readByPartsOnly = (route, body) => route.schema === 'voiceGrantSchema' && body?.audioParent !== undefined;
const ROUTES = [
  ['GET', '/api/guilds', null, ['guilds', 'guildSummarySchema']],
  ['GET', `/api/guilds/${id}`, 'guildLoadSchema'],
  ['GET', `/api/guilds/${id}/members`, 'memberPageSchema', ['members', 'slimMemberSchema']],
  ['GET', `/api/guilds/${id}/members/search`, 'memberSearchReplySchema'],
  ['POST', `/api/guilds/${id}/members`, 'addMemberAnswerSchema'],
  ['GET', `/api/guilds/${id}/bans`, 'banPageSchema'],
  ['GET', `/api/guilds/${id}/invites`, 'guildInvitePageSchema'],
  ['GET', `/api/guilds/${id}/join-requests`, 'joinRequestPageSchema'],
  ['GET', '/api/discovery', 'discoveryPageSchema'],
  ...['GET', 'PUT'].map((method) => [method, `/api/guilds/${id}/join-settings`, 'guildJoinAdminViewSchema']),
  ...['PUT', 'DELETE'].map((method) => [method, `/api/guilds/${id}/vanity`, 'guildJoinAdminViewSchema']),
  ['GET', `/api/guilds/${id}/members-table`, 'membersTablePageSchema'],
  ['GET', `/api/guilds/${id}/emoji`, 'guildEmojiListSchema', ['emoji', 'guildEmojiSchema']],
  ['GET', `/api/channels/${id}/card`, 'channelCardSchema'],
  ['GET', `/api/(?:channels|guilds)/${id}/search`, 'searchReplySchema'],
  ['GET', `/api/channels/${id}/messages`, null, ['messages', 'messageSchema']],
  ['GET', `/api/messages/${id}/reactions/${id}`, 'reactionPageSchema'],
  ['POST', `/api/channels/${id}/threads`, 'createThreadResponseSchema'],
  ['POST', `/api/channels/${id}/messages/${id}/threads`, 'createThreadResponseSchema'],
  ['POST', `/api/channels/${id}/voice-token(?:/prewarm)?`, 'voiceGrantSchema', undefined, grantParts],
  ['POST', `/api/dms/${id}/call-token`, 'voiceGrantSchema', undefined, grantParts],
  ['POST', `/api/(?:channels|dms)/${id}/voice-native-fallback`, 'voiceNativeFallbackReplySchema'],
  ['GET', '/api/me/gifs', 'gifFavoritesSchema'],
  ['GET', '/api/account', 'accountRecordSchema'],
  ['GET', '/api/account/sessions', 'sessionsAnswerSchema'],
  ['DELETE', `/api/account/sessions/${id}`, 'revokeAnswerSchema'],
  ['POST', '/api/account/sessions/revoke-others', 'revokeOthersAnswerSchema'],
  ['POST', '/api/account/username(?:/resolve)?', 'usernameAnswerSchema'],
  ['POST', '/api/account/password', 'passwordChangeSchema'],
  ['POST', '/api/account/email/challenge', 'emailChallengeSchema'],
  ['POST', '/api/account/mfa/init', 'mfaSecretSchema'],
  ['POST', '/api/account/mfa/(?:enable|recovery)', 'mfaCodesSchema'],
  ['POST', '/api/account/mfa/disable', 'mfaDisableSchema'],
  ['GET', '/api/account/deletion', 'deletionStateSchema'],
  ['GET', `/gif-service/api/v1/${id}/gifs/(?:trending|search)`, 'gifPageSchema'],
].map(([method, path, schema, [key, recordSchema] = [], parts = []]) => {
  for (const name of [schema, recordSchema, ...parts.map(([, part]) => part)]) if (name && !wire[name]) throw new Error(`answer check: the page has no schema ${name}`);
  return { method, pattern: new RegExp(`^${path}$`), schema, key, recordSchema, parts };
});

// The page learns its GIF service from the stand-in that serves it, and the schemas read it off the
// page's window: each check runs as that page, so a GIF file under the stand-in's own origin fits.
let pageGifService = null;
export function notePageOrigin(origin, gifBasePath) {
  if (origin) pageGifService = `${origin}${gifBasePath}`;
}
function asThePage(check) {
  const had = Object.hasOwn(globalThis, 'window');
  const before = globalThis.window;
  if (!had) globalThis.window = { __QUORIN_GIF_SERVICE__: pageGifService };
  try {
    return check();
  } finally {
    if (!had) delete globalThis.window;
    else globalThis.window = before;
  }
}

const complaint = (error) => error.issues.map((issue) => `${issue.path.join('.') || '(root)'}: ${issue.message}`).join('; ');

const misfit = (schema, value) => {
  const checked = asThePage(() => wire[schema].safeParse(value));
  return checked.success ? null : complaint(checked.error);
};

/** The complaint about one answer, or null when it fits (or its route is not checked). */
export function answerComplaint(method, pathname, status, body) {
  if (status < 200 || status >= 300) return null;
  const route = ROUTES.find((entry) => entry.method === method && entry.pattern.test(pathname));
  if (!route) return null;
  const found = route.schema && !readByPartsOnly(route, body) ? misfit(route.schema, body) : null;
  if (found) return `${method} ${pathname}: ${route.schema}: ${found}`;
  for (const [part, name] of route.parts) {
    const wrong = body?.[part] === undefined ? null : misfit(name, body[part]);
    if (wrong) return `${method} ${pathname}: ${part}: ${name}: ${wrong}`;
  }
  if (!route.recordSchema) return null;
  // A bare list stands for its records too.
  const records = Array.isArray(body) ? body : body?.[route.key];
  if (!Array.isArray(records)) return `${method} ${pathname}: ${route.recordSchema}: no list of records`;
  for (const [at, record] of records.entries()) {
    const wrong = misfit(route.recordSchema, record);
    if (wrong) return `${method} ${pathname}: ${route.recordSchema} [${at}]: ${wrong}`;
  }
  return null;
}

/** Watches one answer's JSON body as it is written; a misfit is logged and kept for the close. */
export function checkAnswerOf(req, res, pathname, misfits) {
  const [writeHead, end] = [res.writeHead, res.end];
  let type = '';
  res.writeHead = function (status, ...rest) {
    const headers = rest.find((part) => part && typeof part === 'object') ?? {};
    type = String(headers['content-type'] ?? res.getHeader('content-type') ?? '');
    return writeHead.call(this, status, ...rest);
  };
  res.end = function (chunk, ...rest) {
    if (type.startsWith('application/json') && chunk !== undefined && typeof chunk !== 'function') {
      let body;
      try {
        body = JSON.parse(String(chunk));
      } catch {
        body = undefined;
      }
      const found = body === undefined ? `${req.method} ${pathname}: the answer is not JSON` : answerComplaint(req.method, pathname, res.statusCode, body);
      if (found) {
        console.error('заглушка сервиса: ответ не проходит схему страницы:', found);
        misfits.push(found);
      }
    }
    return end.call(this, chunk, ...rest);
  };
}

/** The complaint about one frame, or null when the page reads it as sent. */
export function frameComplaint(frame) {
  const type = String(frame?.t);
  const own = Object.hasOwn(FRAME_SCHEMA_BY_TYPE, type) ? FRAME_SCHEMA_BY_TYPE[type] : null;
  const family = own ? null : Object.keys(FRAME_FAMILY_SCHEMAS).find((prefix) => type.startsWith(prefix));
  const name = own ?? (family ? FRAME_FAMILY_SCHEMAS[family] : null);
  if (!name) return `frame ${type}: the page reads no frame of this type`;
  // A family's schema checks the whole frame, every other one the payload.
  const found = misfit(name, own ? frame.d : frame);
  return found ? `frame ${type}: ${name}: ${found}` : null;
}

/** Holds one frame of the stand-in's to the page's table; a misfit is logged and kept for the close. */
export function checkFrame(frame, misfits) {
  const found = frameComplaint(frame);
  if (!found) return;
  console.error('заглушка сервиса: кадр не проходит схему страницы:', found);
  misfits.push(found);
}
