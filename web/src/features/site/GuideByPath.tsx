// A guide page by its path: the record loads once per path; a failed load is forgotten so that a
// later render tries again.
import { use } from 'react';
import type { GuidePath } from '../../services/router/publicPaths';
import { loadGuide } from './guideModules';
import type { GuideRecord } from './guideRecord';
import { GuidePage } from './GuidePage';

const loads = new Map<GuidePath, Promise<GuideRecord>>();

function guideOf(path: GuidePath): Promise<GuideRecord> {
  let load = loads.get(path);
  if (!load) {
    load = loadGuide(path);
    loads.set(path, load);
    load.catch(() => loads.delete(path));
  }
  return load;
}

export function GuideByPath({ path }: { path: GuidePath }) {
  return <GuidePage guide={use(guideOf(path))} />;
}
