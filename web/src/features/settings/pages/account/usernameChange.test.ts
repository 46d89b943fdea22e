import { describe, expect, it } from 'vitest';
import type { UsernameOperation } from '../../../../store/session';
import { classifyChange, classifyCheck, classifyFence } from './usernameChange';

const OP: UsernameOperation = {
  actor: 'me',
  current: 'alice',
  target: 'alisa',
  previous: 'alice',
  expectedVersion: 4,
  operationId: '8f0e6b5c-2a1d-4c3b-9e7f-1a2b3c4d5e6f',
  state: 'pending',
  lastReadAt: 0,
};
const POLICY = { available: true, version: 4, lastOperationId: null, lastOutcome: null, nextAllowedAt: null, cooldownHours: 24, reservedDays: 30 } as const;
const NEXT = '2026-12-18T10:00:00.000Z';
const changed = { ok: true, outcome: 'changed', username: 'alisa', version: 5, operationId: OP.operationId, nextAllowedAt: NEXT };
const record = (username: string, change: object) => ({
  provider: 'local',
  username,
  email: null,
  pendingEmail: null,
  emailVerified: true,
  mfaEnabled: false,
  recoveryCodesLeft: 0,
  usernameChange: { ...POLICY, ...change },
});

describe('what became of a login-name change', () => {
  it.each([
    ['the accepted answer', { status: 200, body: changed }, 'acknowledged'],
    ['an answer for another name', { status: 200, body: { ...changed, username: 'other' } }, 'unknown'],
    ['an answer that skips a version', { status: 200, body: { ...changed, version: 6 } }, 'unknown'],
    ['an answer without the next time', { status: 200, body: { ...changed, nextAllowedAt: null } }, 'unknown'],
    ['a listed refusal', { status: 409, body: { error: 'username taken' } }, 'refused'],
    ['an unlisted refusal', { status: 409, body: { error: 'surprise' } }, 'unknown'],
    ['a 5xx', { status: 503, body: { error: 'username taken' } }, 'unknown'],
    ['no answer', { status: 0 }, 'unknown'],
  ])('change: %s is %s', (_, answer, kind) => {
    expect(classifyChange(answer, OP, POLICY).kind).toBe(kind);
  });

  it('an acknowledged change carries the new policy', () => {
    expect(classifyChange({ status: 200, body: changed }, OP, POLICY)).toEqual({
      kind: 'acknowledged',
      username: 'alisa',
      policy: { ...POLICY, version: 5, lastOperationId: OP.operationId, lastOutcome: 'changed', nextAllowedAt: NEXT },
    });
  });

  it.each([
    ['the change after all', { status: 200, body: changed }, 'acknowledged'],
    ['a fence', { status: 200, body: { ok: true, outcome: 'cancelled', username: 'alice', version: 5, operationId: OP.operationId, nextAllowedAt: null } }, 'cancelled'],
    ['a fence of another operation', { status: 200, body: { ok: true, outcome: 'cancelled', username: 'alice', version: 5, operationId: '9f0e6b5c-2a1d-4c3b-9e7f-1a2b3c4d5e6f', nextAllowedAt: null } }, 'unknown'],
    ['superseded', { status: 200, body: { ok: true, outcome: 'superseded', version: 7, operationId: OP.operationId } }, 'refused'],
    ['superseded without a newer version', { status: 200, body: { ok: true, outcome: 'superseded', version: 4, operationId: OP.operationId } }, 'unknown'],
    ['busy', { status: 409, body: { error: 'username busy', retryAfterMs: 3000 } }, 'refused'],
    ['a refusal a fence does not know', { status: 409, body: { error: 'username taken' } }, 'unknown'],
  ])('fence: %s is %s', (_, answer, kind) => {
    expect(classifyFence(answer, OP, POLICY).kind).toBe(kind);
  });

  it.each([
    ['the change landed', record('alisa', { version: 5, lastOperationId: OP.operationId, lastOutcome: 'changed', nextAllowedAt: NEXT }), 'acknowledged'],
    ['it was fenced', record('alice', { version: 5, lastOperationId: OP.operationId, lastOutcome: 'cancelled' }), 'cancelled'],
    ['another change came first', record('boris_2', { version: 6, lastOperationId: null, lastOutcome: 'changed', nextAllowedAt: NEXT }), 'refused'],
    ['nothing happened yet', record('alice', { version: 4 }), 'unknown'],
    ['the policy is broken', record('alice', { version: 'x' }), 'unknown'],
  ])('check: %s is %s', (_, body, kind) => {
    expect(classifyCheck({ status: 200, body }, OP).kind).toBe(kind);
  });
});
