import { describe, expect, it } from 'vitest';
import { PAGE_TABLE } from './pages/pageTable';
import { PAGE_HEADS, USER_GROUPS, USER_SECTIONS } from './userSections';

// A section is registered in its list, in the rail's groups and in the page table; each of them
// names every section once.
describe('the settings sections', () => {
  const sorted = (ids: readonly string[]) => [...ids].sort();

  it.each([
    ['the rail', USER_GROUPS.flatMap((group) => group.items.map((item) => item.id))],
    ['the page table', Object.keys(PAGE_TABLE)],
    ['the page heads and the subscription', [...Object.keys(PAGE_HEADS), 'subscription']],
  ])('%s names exactly the sections of the list', (_, ids) => {
    expect(sorted(ids)).toEqual(sorted(USER_SECTIONS));
  });
});
