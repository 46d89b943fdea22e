// "/api/admin/appeals…", "/api/admin/standing/…" and "/api/admin/violations/…": the appeals that
// wait, one person's standing with the violations on record, and an operator's changes to them.
// An operator never records, changes or decides on their own violations.
import { randomUUID } from 'node:crypto';
import { createRequire } from 'node:module';
import { send } from '../http.js';
import { journal, operatorRoute, pageAfter, pushAttention, refuseCursor } from '../adminDesk.js';
import { standingRecord, standingWeight } from '../standing.js';
import { reportsOf } from './reports.js';

const require = createRequire(import.meta.url);
const rules = require('../../web-shared/vocabularies.js');

const DAY = 24 * 3_600_000;
const APPEALS_PAGE = 50;
const VIOLATIONS_PAGE = 50;
const REASON_MAX = 40;
const DETAILS_MAX = 500;

function findViolation(state, id) {
  for (const account of state.accounts.values()) {
    const violation = (account.violations ?? []).find((item) => item.id === id);
    if (violation) return { account, violation };
  }
  return null;
}

const inForce = (violation, now = Date.now()) => violation.revokedAt === null && Date.parse(violation.expiresAt) > now;

/** The reports this person filed that operators decided, and how many of them were upheld. */
function reportStats(state, steamId64) {
  const decided = reportsOf(state).filter((report) => report.by === steamId64 && report.status !== 'pending');
  return { reviewed: decided.length, upheld: decided.filter((report) => report.status === 'resolved').length };
}

/** One page of the card: the violations after `after` (none: from the start), newest first, and a cursor while more remain. */
function cardOf(state, account, after = null) {
  const record = standingRecord(account);
  const newest = [...(account.violations ?? [])].reverse().sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt));
  const page = pageAfter(newest, (item) => item.id, after, VIOLATIONS_PAGE);
  const more = page.length > 0 && newest.indexOf(page.at(-1)) < newest.length - 1;
  return {
    userId: account.steamId64,
    name: account.name ?? null,
    level: record.level,
    levelName: record.levelName,
    weight: standingWeight(account),
    until: null,
    restrictions: record.restrictions,
    reports: reportStats(state, account.steamId64),
    действующихВсего: (account.violations ?? []).filter((item) => inForce(item)).length,
    курсорНарушений: more ? page.at(-1).id : null,
    violations: page.map((item) => ({
      id: item.id,
      severity: item.severity,
      reason: item.reason,
      details: item.details ?? null,
      source: item.createdBy ? 'operator' : 'auto',
      ...(item.createdBy ? { createdBy: item.createdBy } : {}),
      ...(item.reportId ? { reportId: item.reportId } : {}),
      appeal: item.appeal,
      active: inForce(item),
      createdAt: item.createdAt,
      expiresAt: item.expiresAt,
      revokedAt: item.revokedAt,
    })),
  };
}

/** The caller may not touch a violation of their own. */
const ownRefusal = (res, me, account) => (me.steamId64 === account.steamId64 ? (send(res, 403, { error: 'use your own settings' }), true) : false);

export const adminStandingPatterns = [
  operatorRoute('GET', /^\/api\/admin\/appeals$/, ({ state, res, url }) => {
    const waiting = [...state.accounts.values()].flatMap((account) =>
      (account.violations ?? []).filter((item) => item.appeal === 'pending').map((item) => ({ account, item })),
    );
    const page = pageAfter(waiting, ({ item }) => item.id, url.searchParams.get('after'), APPEALS_PAGE);
    if (!page) return refuseCursor(res);
    return send(res, 200, {
      items: page.map(({ account, item }) => ({ id: item.id, userId: account.steamId64, name: account.name, avatar: account.avatar ?? null, severity: item.severity, reason: item.reason, details: item.details ?? null, appealText: item.appealText ?? '', expiresAt: item.expiresAt, cursor: item.id })),
    });
  }),
  operatorRoute('POST', /^\/api\/admin\/appeals\/([^/]+)$/, ({ state, res, me, body, params }) => {
    const found = findViolation(state, params[0]);
    if (!found || found.violation.appeal !== 'pending') return send(res, 404, { error: 'gone' });
    if (body.decision !== 'overturned' && body.decision !== 'upheld') return send(res, 400, { error: 'invalid' });
    if (ownRefusal(res, me, found.account)) return;
    found.violation.appeal = body.decision;
    if (body.decision === 'overturned') found.violation.revokedAt = new Date().toISOString();
    journal(state, me.steamId64, `appeal.${body.decision}`, 'user', found.account.steamId64, { violation: found.violation.id });
    state.save();
    pushAttention(state);
    return send(res, 200, { ok: true });
  }),
  operatorRoute('GET', /^\/api\/admin\/standing\/([^/]+)$/, ({ state, res, url, params }) => {
    if (!/^[0-9a-zA-Z]{1,64}$/.test(params[0])) return send(res, 400, { error: 'invalid' });
    const account = state.accounts.get(params[0]);
    const after = url.searchParams.get('cursor');
    if (account && after !== null && !(account.violations ?? []).some((item) => item.id === after)) return send(res, 400, { error: 'invalid' });
    return account ? send(res, 200, cardOf(state, account, after)) : send(res, 404, { error: 'gone' });
  }),
  operatorRoute('POST', /^\/api\/admin\/standing\/([^/]+)\/violations$/, ({ state, res, me, body, params }) => {
    const account = state.accounts.get(params[0]);
    if (!account) return send(res, 404, { error: 'gone' });
    if (ownRefusal(res, me, account)) return;
    const reason = typeof body.reason === 'string' ? body.reason.trim() : '';
    const details = typeof body.details === 'string' ? body.details.trim() : undefined;
    if (!(body.severity in rules.SEVERITY) || reason.length < 2 || reason.length > REASON_MAX || (details !== undefined && details.length > DETAILS_MAX)) return send(res, 400, { error: 'invalid' });
    const now = Date.now();
    const violation = {
      id: randomUUID(),
      severity: body.severity,
      reason,
      ...(details ? { details } : {}),
      ...(typeof body.reportId === 'string' ? { reportId: body.reportId } : {}),
      createdBy: me.name,
      createdAt: new Date(now).toISOString(),
      expiresAt: new Date(now + rules.SEVERITY_DAYS[body.severity] * DAY).toISOString(),
      revokedAt: null,
      appeal: 'none',
    };
    account.violations = [...(account.violations ?? []), violation];
    journal(state, me.steamId64, 'violation.record', 'user', account.steamId64, { severity: body.severity });
    state.save();
    return send(res, 200, { ok: true, id: violation.id });
  }),
  operatorRoute('PATCH', /^\/api\/admin\/violations\/([^/]+)$/, ({ state, res, me, body, params }) => {
    const found = findViolation(state, params[0]);
    if (!found) return send(res, 404, { error: 'gone' });
    if (ownRefusal(res, me, found.account)) return;
    if (typeof body.expiresAt !== 'string' || Number.isNaN(Date.parse(body.expiresAt)) || body.expiresAt.length > 64) return send(res, 400, { error: 'invalid' });
    found.violation.expiresAt = new Date(Date.parse(body.expiresAt)).toISOString();
    journal(state, me.steamId64, 'violation.expiry', 'user', found.account.steamId64, { violation: found.violation.id });
    state.save();
    return send(res, 200, { ok: true });
  }),
  operatorRoute('DELETE', /^\/api\/admin\/violations\/([^/]+)$/, ({ state, res, me, params }) => {
    const found = findViolation(state, params[0]);
    if (!found || found.violation.revokedAt !== null) return send(res, 404, { error: 'gone' });
    if (ownRefusal(res, me, found.account)) return;
    found.violation.revokedAt = new Date().toISOString();
    journal(state, me.steamId64, 'violation.revoke', 'user', found.account.steamId64, { violation: found.violation.id });
    state.save();
    return send(res, 200, { ok: true });
  }),
];
