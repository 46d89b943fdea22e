// Fewer, larger chunks on the way to the signed-in frame. Left alone, the bundler makes one chunk per
// set of lazy modules that share a module, so the frame's first screen arrived as some two hundred
// files, each a request (in the shell, through its scheme on the UI thread). A stage is one lazy
// module (the application, the frame…) and gets one chunk with every module of its static graph that
// only ever loads once that stage has loaded: a module that some page reaches without the stage (the
// public site, the sign-in screen, a guest page) stays where the bundler put it, so no such page
// fetches more than before.
import type { CodeSplittingGroup } from 'rolldown';

interface ModuleGraph {
  getModuleInfo(id: string): { importedIds: readonly string[]; dynamicallyImportedIds: readonly string[]; importers: readonly string[]; dynamicImporters: readonly string[]; isEntry: boolean } | null;
}

export interface Stage {
  /** The chunk's name: its lazy module's, so that the files still tell what they hold. */
  name: string;
  /** Where the stage's lazy module's id ends, such as "/src/app/AppShell.tsx". */
  root: string;
}

/** Each module's stage, or none; `stages` in the order they load. */
export function stageOfModules(graph: ModuleGraph, ids: Iterable<string>, stages: readonly Stage[]): Map<string, string> {
  const info = (id: string) => graph.getModuleInfo(id);
  const all = new Set<string>();
  const todo = [...ids];
  while (todo.length > 0) {
    const id = todo.pop()!;
    if (all.has(id)) continue;
    const module = info(id);
    if (!module) continue;
    all.add(id);
    todo.push(...module.importedIds, ...module.dynamicallyImportedIds, ...module.importers, ...module.dynamicImporters);
  }
  // Every module that starts a load: a page's entry or a lazy module.
  const starts = [...all].filter((id) => info(id)!.isEntry || info(id)!.dynamicImporters.length > 0);
  const staticGraph = (start: string): Set<string> => {
    const seen = new Set<string>();
    const stack = [start];
    while (stack.length > 0) {
      const id = stack.pop()!;
      if (seen.has(id) || !all.has(id)) continue;
      seen.add(id);
      stack.push(...info(id)!.importedIds);
    }
    return seen;
  };
  const graphs = new Map(starts.map((start) => [start, staticGraph(start)]));
  const loadedBy = new Map<string, string[]>();
  for (const [start, members] of graphs) {
    for (const id of members) {
      const by = loadedBy.get(id);
      if (by) by.push(start);
      else loadedBy.set(id, [start]);
    }
  }

  const stageOf = new Map<string, string>();
  for (const stage of stages) {
    const root = starts.find((id) => id.endsWith(stage.root));
    if (!root) throw new Error(`chunk stage ${stage.name}: no lazy module ends with ${stage.root}`);
    // The starts that only ever load after the stage's root: whatever imports them is loaded only by
    // such starts. Pages' entries never are; the rest is whittled down until it holds.
    const after = new Set(starts.filter((id) => !info(id)!.isEntry));
    after.add(root);
    for (let changed = true; changed; ) {
      changed = false;
      for (const start of after) {
        if (start === root) continue;
        const early = info(start)!.dynamicImporters.some((importer) => (loadedBy.get(importer) ?? []).some((by) => !after.has(by)));
        if (early) {
          after.delete(start);
          changed = true;
        }
      }
    }
    for (const id of graphs.get(root)!) {
      if (!stageOf.has(id) && loadedBy.get(id)!.every((by) => after.has(by))) stageOf.set(id, stage.name);
    }
  }
  return stageOf;
}

/**
 * The bundler's groups for `stages`. The modules a stage's chunk imports are all outside it and load
 * without it, so its own modules' dependencies stay where they are.
 */
export function chunkStageGroups(stages: readonly Stage[]): CodeSplittingGroup[] {
  let stageOf: Map<string, string> | null = null;
  return [
    {
      name: (id, context) => {
        stageOf ??= stageOfModules(context, [id], stages);
        return stageOf.get(id) ?? null;
      },
      includeDependenciesRecursively: false,
    },
  ];
}
