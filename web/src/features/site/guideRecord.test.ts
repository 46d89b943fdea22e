import { describe, expect, it } from 'vitest';
import { GUIDE_PATHS } from '../../services/router/publicPaths';
import { GUIDE_MODULES, loadGuide } from './guideModules';
import { guideRecordSchema } from './guideRecord';

describe('guide records', () => {
  it.each(GUIDE_PATHS.map((path) => [path]))('%s parses and names its own path', async (path) => {
    const guide = await loadGuide(path);
    expect(guide.path).toBe(path);
    expect(new Set(guide.sections.map((section) => section.id)).size).toBe(guide.sections.length);
  });

  it('the module map and the guide paths are the same table', () => {
    expect(Object.keys(GUIDE_MODULES)).toEqual([...GUIDE_PATHS]);
  });

  it.each([
    ['a path off the table', { path: '/nowhere' }],
    ['a block of an unknown kind', { sections: [{ id: 'a', title: 'A', blocks: [{ kind: 'video' }] }] }],
    ['a bad anchor id', { sections: [{ id: 'Раздел 1', title: 'A', blocks: [{ kind: 'games' }] }] }],
    ['a date that is no date', { updated: { iso: '17.10.2026', text: '17 октября 2026' } }],
    ['a link without an address', { lede: ['см. ', { text: 'здесь' }] }],
    ['a field of its own', { extra: true }],
  ])('%s fails the schema', async (_name, change) => {
    const good = await loadGuide('/golosovoy-chat-dlya-cs2');
    expect(guideRecordSchema.safeParse(good).success).toBe(true);
    expect(guideRecordSchema.safeParse({ ...good, ...change }).success).toBe(false);
  });
});
