// Effective masks of 5,000 members over 50 roles and 50 role overwrites of one channel: the shared
// word-pair operations beside a BigInt fold of the same data, in the same run. Run by
// bench/web-permissions.sh.
import { bench, describe } from 'vitest';
import { applyOverrides, DEFAULT_PERMISSIONS, maskOr, MASK_CEILING, type Overwrite } from './permissionBits';

const MEMBERS = 5000;
const ROLES = 50;
const ROLES_PER_MEMBER = 6;

// A seeded generator, so both folds and every run see the same data.
let seed = 0x5eed;
const random = () => {
  seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
  return seed / 2 ** 32;
};
// No admin bit: the fold must walk every overwrite rather than stop at the first step.
const mask = () => Math.floor(random() * MASK_CEILING);
const withoutAdmin = (value: number) => value - (value % 2);

const roleMasks = Array.from({ length: ROLES }, () => withoutAdmin(mask()));
const overwrites: Overwrite[] = Array.from({ length: ROLES }, () => ({ allow: mask(), deny: mask() }));
const members = Array.from({ length: MEMBERS }, () => Array.from({ length: ROLES_PER_MEMBER }, () => Math.floor(random() * ROLES)));

function wordPairs(): number {
  let check = 0;
  for (const roles of members) {
    let base = DEFAULT_PERMISSIONS;
    for (const role of roles) base = maskOr(base, roleMasks[role]);
    check += applyOverrides(base, roles.map((role) => overwrites[role])) % 1024;
  }
  return check;
}

const ADMIN = 1n;
const ALL = 2n ** 45n - 1n;
function bigIntFold(): number {
  let check = 0;
  for (const roles of members) {
    let base = BigInt(DEFAULT_PERMISSIONS);
    for (const role of roles) base |= BigInt(roleMasks[role]);
    let result: bigint;
    if ((base & ADMIN) === ADMIN) result = ALL;
    else {
      let allow = 0n;
      let deny = 0n;
      for (const role of roles) {
        allow |= BigInt(overwrites[role].allow);
        deny |= BigInt(overwrites[role].deny);
      }
      result = (base & ~deny) | allow;
    }
    check += Number(result) % 1024;
  }
  return check;
}

if (wordPairs() !== bigIntFold()) throw new Error('the two folds disagree');

describe('effective masks of 5000 members', () => {
  bench('word pairs', () => void wordPairs());
  bench('BigInt fold', () => void bigIntFold());
});
