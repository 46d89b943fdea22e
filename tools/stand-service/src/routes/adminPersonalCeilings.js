// "/api/admin/users/{id}/ceilings": one person's own numbers in place of their level's. Only the
// founder sets them on themselves or on another operator; nobody else on their own account. Every
// change is journalled with the value before and after.
import { createRequire } from 'node:module';
import { send } from '../http.js';
import { isFounder, isOperator, journal, operatorRoute } from '../adminDesk.js';
import { ladderCeiling } from '../personCeilings.js';

const require = createRequire(import.meta.url);
const policy = require('../../web-shared/ceilings.js');
const PERSON_KEYS = policy.CEILING_KEYS.filter((key) => policy.ВЛАДЕЛЕЦ_ПОТОЛКА[key] !== 'сервер');


function rowsOf(state, account) {
  const notes = account.ceilingNotes ?? {};
  return PERSON_KEYS.map((key) => {
    const ladder = ladderCeiling(state, account, key);
    const own = account.ceilings?.[key];
    const locked = policy.БЕЗ_ЛИЧНОЙ_ПРАВКИ.get(key);
    return {
      ключ: key,
      ступень: ladder,
      итог: Number.isInteger(own) ? own : ladder,
      верх: policy.пределФормы(key),
      ...(Number.isInteger(own) ? { личное: { значение: own, ...notes[key] } } : {}),
      ...(locked ? { нельзя: locked } : {}),
    };
  });
}

function refusalOf(me, target) {
  if (me.steamId64 === target.steamId64) return isFounder(me) ? null : { status: 403, error: 'use your own settings' };
  if (isFounder(target)) return { status: 403, error: 'protected admin' };
  return isOperator(target) && !isFounder(me) ? { status: 403, error: 'peer admin' } : null;
}

export const adminPersonalCeilingPatterns = [
  operatorRoute('GET', /^\/api\/admin\/users\/([^/]+)\/ceilings$/, ({ state, res, params }) => {
    const account = state.accounts.get(params[0]);
    return account && !account.deletedAt ? send(res, 200, { строки: rowsOf(state, account) }) : send(res, 404, { error: 'gone' });
  }),
  operatorRoute('POST', /^\/api\/admin\/users\/([^/]+)\/ceilings$/, ({ state, res, me, body, params }) => {
    const target = state.accounts.get(params[0]);
    if (!target || target.deletedAt) return send(res, 404, { error: 'gone' });
    const refused = refusalOf(me, target);
    if (refused) return send(res, refused.status, { error: refused.error });
    const reason = typeof body.причина === 'string' ? body.причина.trim() : '';
    if (!PERSON_KEYS.includes(body.ключ) || reason.length < 2 || reason.length > 200) return send(res, 400, { error: 'invalid' });
    const why = body.значение === null ? null : policy.почемуНельзяЛичное(body.ключ, body.значение);
    if (why) return send(res, 400, { error: 'invalid', message: why });
    const before = Number.isInteger(target.ceilings?.[body.ключ]) ? target.ceilings[body.ключ] : null;
    target.ceilings = { ...target.ceilings };
    target.ceilingNotes = { ...target.ceilingNotes };
    if (body.значение === null) {
      delete target.ceilings[body.ключ];
      delete target.ceilingNotes[body.ключ];
    } else {
      target.ceilings[body.ключ] = body.значение;
      target.ceilingNotes[body.ключ] = { кто: me.steamId64, ктоИмя: me.name, когда: new Date().toISOString(), причина: reason };
    }
    state.save();
    journal(state, me.steamId64, 'user.ceiling', 'user', target.steamId64, { ключ: body.ключ, было: before, стало: body.значение, причина: reason });
    return send(res, 200, { было: before, стало: body.значение });
  }),
];
