import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

// The logic tests (.ts) split by what they run in: those whose first lines ask for another
// environment (a DOM) than plain Node, and the rest. Paths relative to the web folder.
export function logicTestFiles(root: string, folders: string[]): { plain: string[]; dom: string[] } {
  const plain: string[] = [];
  const dom: string[] = [];
  for (const folder of folders) {
    for (const entry of readdirSync(join(root, folder), { recursive: true, encoding: 'utf8' })) {
      if (!entry.endsWith('.test.ts') || entry.split(/[\\/]/).includes('node_modules')) continue;
      const file = `${folder}/${entry.replaceAll('\\', '/')}`;
      const head = readFileSync(join(root, file), 'utf8').slice(0, 400);
      (/@vitest-environment\s+(?!node\b)\S/.test(head) ? dom : plain).push(file);
    }
  }
  return { plain, dom };
}
