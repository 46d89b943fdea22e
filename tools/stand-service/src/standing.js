// An account's standing as the service counts it: the weight of the violations in force, with the
// web client's own levels, thresholds and restrictions (compiled into web-shared/).
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const rules = require('../web-shared/vocabularies.js');

const DAY = 24 * 3_600_000;
const ORDER = ['ok', 'limited', 'veryLimited', 'atRisk', 'suspended'];
export const APPEAL_MAX = 1000;

const inForce = (violation, now) => violation.revokedAt === null && Date.parse(violation.expiresAt) > now;

export function standingWeight(account, now = Date.now()) {
  return (account.violations ?? []).filter((violation) => inForce(violation, now)).reduce((sum, violation) => sum + rules.SEVERITY[violation.severity], 0);
}

export const isSuspended = (account, now = Date.now()) => rules.standingFor(standingWeight(account, now)) === 'suspended';

const shortTexts = (keys) => [...keys].map((key) => rules.RESTRICTION_SHORT[key]);

/** The answer of GET /api/me/standing. */
export function standingRecord(account, now = Date.now()) {
  const weight = standingWeight(account, now);
  const key = rules.standingFor(weight);
  const at = ORDER.indexOf(key);
  const closed = rules.restrictionsFor(key);
  const nextKey = ORDER[at + 1];
  let toNext = null;
  if (nextKey) {
    const nextClosed = rules.restrictionsFor(nextKey);
    const floor = rules.STANDING_STEPS.find((step) => step.level === key).points;
    const ceiling = rules.STANDING_STEPS.find((step) => step.level === nextKey).points;
    toNext = { name: rules.STANDING_NAME[nextKey], adds: shortTexts([...nextClosed].filter((item) => !closed.has(item))), weight: ceiling - weight, of: ceiling - floor };
  }
  return {
    level: rules.STANDING[key],
    levelName: rules.STANDING_NAME[key],
    ladder: ORDER.map((step) => ({ level: rules.STANDING[step], name: rules.STANDING_NAME[step], restrictions: shortTexts(rules.restrictionsFor(step)) })),
    toNext,
    restrictions: shortTexts(closed),
    violations: (account.violations ?? []).map((violation) => ({
      id: violation.id,
      active: inForce(violation, now),
      severity: violation.severity,
      severityName: rules.SEVERITY_NAME[violation.severity],
      reason: violation.reason,
      createdAt: violation.createdAt,
      expiresAt: violation.expiresAt,
      revokedAt: violation.revokedAt,
      appeal: violation.appeal,
    })),
    appealMax: APPEAL_MAX,
  };
}

/** A violation given by a test: its severity, reason, how many days ago, whether it was revoked. */
export function violationOf(given, index, now = Date.now()) {
  if (!given || !(given.severity in rules.SEVERITY) || typeof given.reason !== 'string') return null;
  const created = now - Math.max(0, Number(given.daysAgo) || 0) * DAY;
  return {
    id: `v${index + 1}`,
    severity: given.severity,
    reason: given.reason.slice(0, 500),
    createdAt: new Date(created).toISOString(),
    expiresAt: new Date(created + rules.SEVERITY_DAYS[given.severity] * DAY).toISOString(),
    revokedAt: given.revoked ? new Date(now).toISOString() : null,
    appeal: 'none',
  };
}

/** Whether the account's standing closes this action (a key of the restrictions table). */
export const restricted = (account, action, now = Date.now()) => rules.restrictionsFor(rules.standingFor(standingWeight(account, now))).has(action);
export const restrictionText = (action) => rules.RESTRICTION_TEXT[action];
