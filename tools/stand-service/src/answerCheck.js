// Test mode: the stand-in holds its own JSON answers to the page's wire schemas (compiled from the
// web client into web-shared/), so an answer the page would drop or misread fails the test run
// instead of passing as a quiet empty list. Only routes the page reads with a named wire schema
// are listed; answers of other routes and refusals are not checked.
import { createRequire } from 'node:module';

const wire = createRequire(import.meta.url)('../web-shared/wire/index.js');

const id = '[^/]+';
const listOf = (key) => (body) => (Array.isArray(body) ? body : body?.[key]);
// [method, path pattern, schema name, and for answers the page reads record by record, the records]
const ROUTES = [
  ['GET', '/api/guilds', 'guildSummarySchema', listOf('guilds')],
  ['GET', `/api/channels/${id}/messages`, 'messageSchema', listOf('messages')],
  ['GET', `/api/messages/${id}/reactions/${id}`, 'reactionPageSchema'],
  ['POST', `/api/channels/${id}/threads`, 'createThreadResponseSchema'],
  ['POST', `/api/channels/${id}/messages/${id}/threads`, 'createThreadResponseSchema'],
  ['GET', '/api/me/gifs', 'gifFavoritesSchema'],
  ['GET', `/gif-service/api/v1/${id}/gifs/(?:trending|search)`, 'gifPageSchema'],
].map(([method, path, schema, records]) => {
  if (!wire[schema]) throw new Error(`answer check: the page has no schema ${schema}`);
  return { method, pattern: new RegExp(`^${path}$`), schema, records };
});

const complaint = (error) => error.issues.map((issue) => `${issue.path.join('.') || '(root)'}: ${issue.message}`).join('; ');

/** The complaint about one answer, or null when it fits (or its route is not checked). */
export function answerComplaint(method, pathname, status, body) {
  if (status < 200 || status >= 300) return null;
  const route = ROUTES.find((entry) => entry.method === method && entry.pattern.test(pathname));
  if (!route) return null;
  const schema = wire[route.schema];
  const records = route.records ? route.records(body) : [body];
  if (!Array.isArray(records)) return `${method} ${pathname}: ${route.schema}: no list of records`;
  for (const [at, record] of records.entries()) {
    const checked = schema.safeParse(record);
    if (!checked.success) return `${method} ${pathname}: ${route.schema}${route.records ? ` [${at}]` : ''}: ${complaint(checked.error)}`;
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
