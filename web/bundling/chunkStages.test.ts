import { describe, expect, it } from 'vitest';
import { stageOfModules } from './chunkStages';

interface Node {
  imports?: string[];
  lazy?: string[];
  entry?: boolean;
}

/** A module graph as the bundler tells it, from each module's static and lazy imports; a module named only as an import imports nothing. */
function graphOf(given: Record<string, Node>) {
  const nodes: Record<string, Node> = { ...given };
  for (const node of Object.values(given)) for (const id of [...(node.imports ?? []), ...(node.lazy ?? [])]) nodes[id] ??= {};
  const importers = (id: string, key: 'imports' | 'lazy') => Object.keys(nodes).filter((other) => nodes[other][key]?.includes(id));
  return {
    getModuleInfo: (id: string) =>
      id in nodes
        ? { code: null, importedIds: nodes[id].imports ?? [], dynamicallyImportedIds: nodes[id].lazy ?? [], importers: importers(id, 'imports'), dynamicImporters: importers(id, 'lazy'), isEntry: nodes[id].entry === true }
        : null,
  };
}

// The page's entry loads the application lazily; the application loads the sign-in screen and the
// frame; the frame loads its settings. `shared` is what the sign-in screen and the frame both use.
const page: Record<string, Node> = {
  '/index.html': { entry: true, imports: ['/src/main.tsx'] },
  '/src/main.tsx': { imports: ['/react.js'], lazy: ['/src/app/appMain.tsx', '/src/site.tsx'] },
  '/src/site.tsx': { imports: ['/react.js', '/src/siteAndApp.ts'] },
  '/src/app/appMain.tsx': { imports: ['/react.js', '/src/siteAndApp.ts', '/src/session.ts'], lazy: ['/src/Login.tsx', '/src/app/AppShell.tsx'] },
  '/src/Login.tsx': { imports: ['/src/shared.ts'] },
  '/src/app/AppShell.tsx': { imports: ['/src/shared.ts', '/src/rail.ts', '/src/store.ts'], lazy: ['/src/Settings.tsx'] },
  '/src/Settings.tsx': { imports: ['/src/rail.ts', '/src/settingsOnly.ts'] },
  '/src/rail.ts': { imports: ['/src/store.ts'] },
};
const stages = [
  { name: 'app', root: '/src/app/appMain.tsx' },
  { name: 'frame', root: '/src/app/AppShell.tsx' },
];

describe('chunk stages', () => {
  it.each([
    ['the application module', '/src/app/appMain.tsx', 'app'],
    ['a module only the application loads', '/src/session.ts', 'app'],
    ['a module the public site loads too', '/src/siteAndApp.ts', undefined],
    ['a module of the page entry', '/react.js', undefined],
    ['the frame module', '/src/app/AppShell.tsx', 'frame'],
    ['a module the frame shares with a chunk only the frame loads', '/src/rail.ts', 'frame'],
    ['a module the sign-in screen loads too', '/src/shared.ts', undefined],
    ['a module of a later chunk alone', '/src/settingsOnly.ts', undefined],
  ])('%s: %s', (_what, id, stage) => {
    expect(stageOfModules(graphOf(page), ['/index.html'], stages).get(id)).toBe(stage);
  });

  it('keeps out of the frame what a chunk loaded before it shares, however that chunk is reached', () => {
    // The settings chunk is also loaded from a module that the application loads, not only the frame.
    const early = { ...page, '/src/session.ts': { lazy: ['/src/Settings.tsx'] } };
    const stageOf = stageOfModules(graphOf(early), ['/index.html'], stages);
    expect(stageOf.get('/src/rail.ts')).toBeUndefined();
    expect(stageOf.get('/src/store.ts')).toBeUndefined();
    expect(stageOf.get('/src/app/AppShell.tsx')).toBe('frame');
  });

  it('refuses a stage whose module is not loaded lazily', () => {
    expect(() => stageOfModules(graphOf(page), ['/index.html'], [{ name: 'rail', root: '/src/rail.ts' }])).toThrow('chunk stage rail');
  });
});
