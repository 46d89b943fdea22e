// "/api/admin/ceilings…": the service-wide ceilings, raised only. A set goes in directly, or, for a
// person key at "все" and "подписка", through an impact preview whose token the apply must bring
// back unchanged within its life. Only the founder saves; every operator may look and preview.
import { createHash, randomBytes } from 'node:crypto';
import { createRequire } from 'node:module';
import { send } from '../http.js';
import { deskOf, isFounder, journal, offsetCursor, operatorRoute, refuseCursor } from '../adminDesk.js';

const require = createRequire(import.meta.url);
const policy = require('../../web-shared/ceilings.js');

const PREVIEW_LIFE_MS = 120_000;
const VALUE_MAX = 2147483647;
const REASON_MIN = 3;
const REASON_MAX = 300;

export function ceilingsOf(state) {
  const desk = deskOf(state);
  desk.ceilings ??= { values: new Map(), history: [], serial: 0, previews: new Map() };
  return desk.ceilings;
}

const slot = (key, level) => `${key}|${level}`;
export const inForce = (ceilings, key, level) => ceilings.values.get(slot(key, level)) ?? policy.вКоде(key, level);
const revisionOf = (ceilings) => createHash('sha256').update(JSON.stringify([...ceilings.values].sort())).digest('hex');
const fingerprint = createHash('sha256').update(JSON.stringify(policy.ПОТОЛКИ)).digest('hex');

function configOf(ceilings, me) {
  const table = (pick) => Object.fromEntries(policy.CEILING_KEYS.map((key) => [key, Object.fromEntries(policy.уровниДля(key).map((level) => [level, pick(key, level)]))]));
  return {
    canEdit: isFounder(me),
    потолки: table((key, level) => inForce(ceilings, key, level)),
    вКоде: table((key, level) => policy.вКоде(key, level)),
    владельцы: { ...policy.ВЛАДЕЛЕЦ_ПОТОЛКА },
    уровни: { человек: [...policy.УРОВНИ_ДОСТУПА], сервер: [...policy.УРОВНИ_СЕРВЕРА] },
    неПравитсяПанелью: Object.fromEntries(policy.НЕ_ПРАВИТСЯ_ПАНЕЛЬЮ),
    упоры: {},
  };
}

/** Why the set cannot be applied, one reason a bad change, or an empty list. */
function refusalsOf(ceilings, changes) {
  if (!Array.isArray(changes) || changes.length === 0) return ['Нет изменений.'];
  return changes.flatMap((change) => {
    const { ключ: key, уровень: level, значение: value } = change ?? {};
    if (!policy.CEILING_KEYS.includes(key) || !policy.уровниДля(key).includes(level)) return [`Нет такого ограничения: ${key}, ${level}.`];
    if (policy.НЕ_ПРАВИТСЯ_ПАНЕЛЬЮ.has(key)) return [`${key}: ${policy.НЕ_ПРАВИТСЯ_ПАНЕЛЬЮ.get(key)}`];
    if (!Number.isInteger(value) || value < 1 || value > VALUE_MAX) return [`${key}, ${level}: нужно целое число.`];
    if (value < inForce(ceilings, key, level)) return [`${key}, ${level}: ограничение можно только повысить.`];
    if (value > policy.пределПравки(key, policy.вКоде(key, level))) return [`${key}, ${level}: выше предела правки.`];
    return [];
  });
}

function apply(state, ceilings, me, changes) {
  for (const { ключ: key, уровень: level, значение: value } of changes) {
    ceilings.values.set(slot(key, level), value);
    ceilings.serial += 1;
    ceilings.history.unshift({ id: String(ceilings.serial), ключ: key, уровень: level, значение: value, кто: me.name, когда: new Date().toISOString() });
  }
  journal(state, me.steamId64, 'ceilings.raise', 'service', 'ceilings', { keys: changes.map((change) => change.ключ) });
}

/** The accounts a change of `level` reaches, and those of them a personal value keeps out. */
function cohort(state, key, level) {
  const accounts = [...state.accounts.values()].filter((account) => !account.deletedAt && (level === 'все' ? account.level !== 'подписка' : account.level === 'подписка'));
  const personal = accounts.filter((account) => Number.isInteger(account.ceilings?.[key])).length;
  return { cohortN: accounts.length, personalOverrideN: personal, effectiveN: accounts.length - personal };
}

const sameChanges = (a, b) => JSON.stringify(a) === JSON.stringify(b);

export const adminCeilingPatterns = [
  operatorRoute('GET', /^\/api\/admin\/ceilings$/, ({ state, res, me }) => send(res, 200, configOf(ceilingsOf(state), me))),
  operatorRoute('GET', /^\/api\/admin\/ceilings\/history$/, ({ state, res, url }) => {
    const rows = ceilingsOf(state).history;
    const start = offsetCursor(url, rows.length);
    if (start === null) return refuseCursor(res);
    return send(res, 200, { rows: rows.slice(start, start + 50), nextCursor: start + 50 < rows.length ? String(start + 50) : null });
  }),
  operatorRoute('PUT', /^\/api\/admin\/ceilings$/, ({ state, res, me, body }) => {
    if (!isFounder(me)) return send(res, 403, { error: 'forbidden', причины: ['Общие ограничения меняет только основатель.'] });
    const ceilings = ceilingsOf(state);
    const reasons = refusalsOf(ceilings, body.правки);
    if (reasons.length > 0) return send(res, 400, { error: 'invalid', причины: reasons });
    apply(state, ceilings, me, body.правки);
    return send(res, 200, { потолки: configOf(ceilings, me).потолки });
  }),
  operatorRoute('POST', /^\/api\/admin\/ceilings\/impact-preview$/, ({ state, res, me, body }) => {
    const ceilings = ceilingsOf(state);
    const reasons = refusalsOf(ceilings, body.changes);
    if (reasons.length > 0) return send(res, 400, { error: 'invalid', причины: reasons });
    const changes = body.changes.map(({ ключ, уровень, значение }) => ({ ключ, уровень, значение }));
    const tiers = changes.map((change) => ({ tier: change.уровень, before: inForce(ceilings, change.ключ, change.уровень), after: change.значение, ...cohort(state, change.ключ, change.уровень) }));
    const previewToken = randomBytes(32).toString('base64url');
    const expectedConfigRevision = revisionOf(ceilings);
    const expiresAt = Date.now() + PREVIEW_LIFE_MS;
    ceilings.previews.set(previewToken, { changes, expectedConfigRevision, expiresAt, tiers });
    return send(res, 200, {
      canApply: isFounder(me),
      expectedConfigRevision,
      codeFingerprint: fingerprint,
      changes,
      previewToken,
      expiresAt,
      unit: 'accounts',
      asOf: new Date().toISOString(),
      totalEffectiveN: tiers.reduce((sum, tier) => sum + tier.effectiveN, 0),
      tiers,
    });
  }),
  operatorRoute('POST', /^\/api\/admin\/ceilings\/impact-apply$/, ({ state, res, me, body }) => {
    if (!isFounder(me)) return send(res, 403, { error: 'forbidden' });
    const { previewToken, changes, reason } = body.impactEdit ?? {};
    const trimmed = typeof reason === 'string' ? reason.trim() : '';
    if (trimmed.length < REASON_MIN || trimmed.length > REASON_MAX) return send(res, 400, { error: 'invalid' });
    const ceilings = ceilingsOf(state);
    const preview = typeof previewToken === 'string' ? ceilings.previews.get(previewToken) : undefined;
    if (!preview || preview.expiresAt <= Date.now() || preview.expectedConfigRevision !== revisionOf(ceilings) || !sameChanges(preview.changes, changes)) return send(res, 409, { error: 'preview-stale' });
    ceilings.previews.delete(previewToken);
    apply(state, ceilings, me, preview.changes);
    return send(res, 200, {
      ok: true,
      revision: revisionOf(ceilings),
      changes: preview.changes,
      impact: { unit: 'accounts', asOf: new Date().toISOString(), tiers: preview.tiers, totalEffectiveN: preview.tiers.reduce((sum, tier) => sum + tier.effectiveN, 0) },
    });
  }),
];
