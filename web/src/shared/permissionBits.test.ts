import { describe, expect, it } from 'vitest';
import {
  ALL_PERMISSIONS,
  applyOverrides,
  beyond,
  can,
  canAny,
  CHANNEL_PERMISSIONS,
  DEFAULT_PERMISSIONS,
  grantableBy,
  MASK_CEILING,
  maskAll,
  maskAnd,
  maskAny,
  maskCount,
  maskOr,
  maskUnion,
  maskWithout,
  maskXor,
  outranks,
  PERM,
  PERM_BITS,
  permNames,
  PRIVATE_CHANNEL_ACCESS,
  rankFrom,
  TIMEOUT_REVOKED,
  TIMEOUT_REVOKED_POWER,
  touchedBits,
  ADMIN_RANK,
} from './permissionBits';
import { CHANNEL_PERM_ITEMS, PERM_GROUPS } from './permissionCatalogue';
import { можноВНастройкиСервера, можноВРаздел } from './settingsSections';
import { maskSchema } from './wire/guilds';

const { ADMIN, MANAGE_GUILD, MANAGE_ROLES, KICK_MEMBERS, SEND_MESSAGES, VIEW_CHANNEL, SPEAK, MANAGE_THREADS, VIEW_AUDIT_LOG, MANAGE_APPEARANCE } = PERM;

// A seeded generator, so a failing mask can be replayed.
function seeded(seed: number) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}
const random = seeded(20261217);
// Masks of every width, with the two words' edges and the ceiling among them.
const randomMask = (): number => {
  const roll = random();
  if (roll < 0.05) return MASK_CEILING;
  if (roll < 0.1) return 2 ** 32 - 1;
  const bits = Math.floor(random() * 54);
  return Math.floor(random() * 2 ** bits);
};
const big = (x: number) => BigInt(x);
const back = (x: bigint) => Number(x);
const popcount = (x: bigint) => [...x.toString(2)].filter((c) => c === '1').length;

describe('mask arithmetic', () => {
  it.each([
    ['maskOr(2^44, 1)', maskOr(2 ** 44, 1), 2 ** 44 + 1],
    ['maskAnd(ALL, 2^32)', maskAnd(ALL_PERMISSIONS, 2 ** 32), 4294967296],
    ['maskXor(2^32 + 1, 1)', maskXor(2 ** 32 + 1, 1), 4294967296],
    ['maskWithout(2^33 + 2^10, 2^10)', maskWithout(2 ** 33 + 2 ** 10, 2 ** 10), 8589934592],
    ['maskCount(ALL)', maskCount(ALL_PERMISSIONS), 45],
    ['maskCount(MASK_CEILING)', maskCount(MASK_CEILING), 53],
    ['maskUnion()', maskUnion(), 0],
    ['maskOr of the ceiling', maskOr(MASK_CEILING, 2 ** 52), MASK_CEILING],
  ])('%s', (_, got, want) => expect(got).toBe(want));

  it('agrees with BigInt arithmetic on random 53-bit masks', () => {
    for (let round = 0; round < 5000; round += 1) {
      const [a, b, c] = [randomMask(), randomMask(), randomMask()];
      const [A, B, C] = [big(a), big(b), big(c)];
      expect(maskOr(a, b)).toBe(back(A | B));
      expect(maskAnd(a, b)).toBe(back(A & B));
      expect(maskXor(a, b)).toBe(back(A ^ B));
      expect(maskWithout(a, b)).toBe(back(A & ~B));
      expect(maskAny(a, b)).toBe((A & B) !== 0n);
      expect(maskAll(a, b)).toBe((A & B) === B);
      expect(maskUnion(a, b, c)).toBe(back(A | B | C));
      expect(maskCount(a)).toBe(popcount(A));
      expect(beyond(a, b)).toBe((A & ~B) !== 0n);
      expect(grantableBy(a, b, c)).toBe(back((B & A) | (C & ~A)));
    }
  });

  it('carries the undefined bits 45–52 through every operation', () => {
    const high = 2 ** 50 + 2 ** 45;
    expect(maskOr(high, 1)).toBe(high + 1);
    expect(applyOverrides(high + SEND_MESSAGES, [{ allow: 0, deny: SEND_MESSAGES }])).toBe(high);
    expect(permNames(2 ** 50)).toEqual([]);
  });
});

describe('rights tests', () => {
  it.each([
    ['can(0, 0)', can(0, 0), true],
    ['can(ADMIN, MANAGE_THREADS)', can(ADMIN, MANAGE_THREADS), true],
    ['can(MANAGE_GUILD, MANAGE_GUILD + MANAGE_ROLES)', can(MANAGE_GUILD, MANAGE_GUILD + MANAGE_ROLES), false],
    ['canAny(0)', canAny(0), false],
    ['canAny(1)', canAny(1), true],
    ['canAny with one whole entry', canAny(KICK_MEMBERS, MANAGE_GUILD + KICK_MEMBERS, KICK_MEMBERS), true],
    ['canAny with halves only', canAny(KICK_MEMBERS, MANAGE_GUILD + KICK_MEMBERS), false],
  ])('%s', (_, got, want) => expect(got).toBe(want));

  it.each([
    ['permNames(2^44 + 1)', permNames(2 ** 44 + 1), ['ADMIN', 'MANAGE_THREADS']],
    ['permNames(0)', permNames(0), []],
  ])('%s', (_, got, want) => expect(got).toEqual(want));
});

describe('channel overwrites', () => {
  const base = maskOr(VIEW_CHANNEL, SEND_MESSAGES);
  const denySend = { allow: 0, deny: SEND_MESSAGES };
  const allowSend = { allow: SEND_MESSAGES, deny: 0 };
  it('an admin ignores every overwrite', () => {
    expect(applyOverrides(ADMIN, [{ allow: 0, deny: ALL_PERMISSIONS }])).toBe(ALL_PERMISSIONS);
  });
  it.each([
    ['deny then allow', [denySend, allowSend]],
    ['allow then deny', [allowSend, denySend]],
  ])('among roles an allow beats a deny: %s', (_, roles) => {
    expect(can(applyOverrides(base, roles), SEND_MESSAGES)).toBe(true);
    expect(can(applyOverrides(base, roles, denySend), SEND_MESSAGES)).toBe(false);
  });
  it('an everyone deny gives way to a role allow; a role deny takes what everyone allowed', () => {
    const everyoneHides = { allow: 0, deny: VIEW_CHANNEL };
    expect(can(applyOverrides(base, [{ allow: VIEW_CHANNEL, deny: 0 }], null, everyoneHides), VIEW_CHANNEL)).toBe(true);
    expect(can(applyOverrides(base, [], null, everyoneHides), VIEW_CHANNEL)).toBe(false);
    expect(can(applyOverrides(0, [{ allow: 0, deny: SPEAK }], null, { allow: SPEAK, deny: 0 }), SPEAK)).toBe(false);
  });
  it("an overwrite's allow wins over its own deny", () => {
    expect(applyOverrides(0, [], { allow: SPEAK, deny: SPEAK })).toBe(SPEAK);
  });
  it('agrees with a BigInt fold on random masks', () => {
    const step = (x: bigint, o: { allow: number; deny: number }) => (x & ~big(o.deny)) | big(o.allow);
    for (let round = 0; round < 1000; round += 1) {
      const baseMask = maskWithout(randomMask(), ADMIN);
      const pair = () => ({ allow: randomMask(), deny: randomMask() });
      const roles = [pair(), pair(), pair()];
      const [member, everyone] = [pair(), pair()];
      const A = roles.reduce((sum, o) => sum | big(o.allow), 0n);
      const D = roles.reduce((sum, o) => sum | big(o.deny), 0n);
      const want = step(step(step(big(baseMask), everyone), { allow: back(A), deny: back(D) }), member);
      expect(applyOverrides(baseMask, roles, member, everyone)).toBe(back(want));
    }
  });
  it.each([
    ['a cleared bit counts as touched', touchedBits({ allow: 0, deny: 0 }, { allow: SPEAK, deny: 0 }), SPEAK],
    ['a new overwrite touches all it sets', touchedBits({ allow: SPEAK, deny: 2 ** 44 }), SPEAK + 2 ** 44],
    ['an untouched edit of nothing', touchedBits({ allow: 0, deny: 0 }, { allow: 0, deny: 0 }), 0],
  ])('touchedBits: %s', (_, got, want) => expect(got).toBe(want));
});

describe('delegation and rank', () => {
  it.each([
    ['grantableBy(MANAGE_ROLES, ALL, 0)', grantableBy(MANAGE_ROLES, ALL_PERMISSIONS, 0), MANAGE_ROLES],
    ['grantableBy(0, 0, KICK)', grantableBy(0, 0, KICK_MEMBERS), KICK_MEMBERS],
  ])('%s', (_, got, want) => expect(got).toBe(want));

  const owner = rankFrom(true, false, []);
  const admin = rankFrom(false, true, [3]);
  const high = rankFrom(false, false, [2, 9, 4]);
  const low = rankFrom(false, false, [4]);
  it.each([
    ['owner on owner', owner, owner, false],
    ['owner on admin', owner, admin, true],
    ['admin on owner', admin, owner, false],
    ['admin on admin', admin, admin, false],
    ['admin on the highest role', admin, high, true],
    ['highest role on admin', high, admin, false],
    ['higher role on lower', high, low, true],
    ['equal positions', low, rankFrom(false, false, [4, 1]), false],
    ['a member without roles on a stranger', rankFrom(false, false, []), { owner: false, topRole: -1 }, true],
  ])('%s', (_, a, b, want) => expect(outranks(a, b)).toBe(want));
  it('ranks an admin at the fixed admin position and a member at their highest role', () => {
    expect(admin.topRole).toBe(ADMIN_RANK);
    expect(high.topRole).toBe(9);
  });
});

describe('named masks and catalogues', () => {
  it.each([
    ['ALL_PERMISSIONS', ALL_PERMISSIONS, 45],
    ['DEFAULT_PERMISSIONS', DEFAULT_PERMISSIONS, 19],
    ['CHANNEL_PERMISSIONS', CHANNEL_PERMISSIONS, 23],
    ['TIMEOUT_REVOKED', TIMEOUT_REVOKED, 26],
    ['TIMEOUT_REVOKED_POWER', TIMEOUT_REVOKED_POWER, 21],
  ])('%s has its bit count', (_, mask, bits) => expect(maskCount(mask)).toBe(bits));
  it('has the fixed values and the everyone defaults the channel may deny', () => {
    expect(ALL_PERMISSIONS).toBe(35184372088831);
    expect(PRIVATE_CHANNEL_ACCESS).toBe(16777217);
    expect(permNames(maskWithout(DEFAULT_PERMISSIONS, CHANNEL_PERMISSIONS))).toEqual(['CREATE_INVITE', 'CHANGE_NICKNAME']);
  });
  it('names every bit exactly once in the role groups, and only channel bits in the channel items', () => {
    const keys = PERM_GROUPS.flatMap((group) => group.items.map((item) => item.key));
    expect([...keys].sort()).toEqual([...PERM_BITS].sort());
    expect(PERM_GROUPS.map((group) => group.items.length)).toEqual([11, 5, 14, 4, 9, 2]);
    expect(CHANNEL_PERM_ITEMS).toHaveLength(21);
    expect(CHANNEL_PERM_ITEMS.every((item) => can(CHANNEL_PERMISSIONS, PERM[item.key]))).toBe(true);
    expect(CHANNEL_PERM_ITEMS.some((item) => item.key === 'USE_SOUNDBOARD')).toBe(false);
  });
});

describe('section gates', () => {
  it.each([
    ['the audit bit opens the settings', можноВНастройкиСервера(VIEW_AUDIT_LOG), true],
    ['…unless the audit section is excepted', можноВНастройкиСервера(VIEW_AUDIT_LOG, ['audit']), false],
    ['appearance does not open the overview', можноВРаздел(MANAGE_APPEARANCE, 'overview'), false],
    ['appearance opens the profile', можноВРаздел(MANAGE_APPEARANCE, 'profile'), true],
    ['the admin bit opens every section', можноВРаздел(ADMIN, 'requests'), true],
    ['no bits open nothing', можноВНастройкиСервера(0), false],
  ])('%s', (_, got, want) => expect(got).toBe(want));
});

describe('reading masks from the wire', () => {
  it.each([[-1], [1.5], [2 ** 53], [Number.NaN], ['8']])('refuses %s', (value) => {
    expect(maskSchema.safeParse(value).success).toBe(false);
  });
  it.each([[0], [MASK_CEILING], [2 ** 44 + 1]])('reads %s as it is', (value) => {
    expect(maskSchema.parse(value)).toBe(value);
  });
});
