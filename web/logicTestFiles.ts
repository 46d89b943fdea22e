import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

// The logic tests (.ts) split by what they run in: those whose first lines ask for another
// environment (a DOM) than plain Node, those that set their environment's options (a worker of their
// own: a shared worker's environment has one set), and the rest. Paths relative to the web folder.
export function logicTestFiles(root: string, folders: string[]): { plain: string[]; dom: string[]; own: string[] } {
  const plain: string[] = [];
  const dom: string[] = [];
  const own: string[] = [];
  for (const folder of folders) {
    for (const entry of readdirSync(join(root, folder), { recursive: true, encoding: 'utf8' })) {
      if (!entry.endsWith('.test.ts') || entry.split(/[\\/]/).includes('node_modules')) continue;
      const file = `${folder}/${entry.replaceAll('\\', '/')}`;
      const head = readFileSync(join(root, file), 'utf8').slice(0, 400);
      if (head.includes('@vitest-environment-options')) own.push(file);
      else (/@vitest-environment\s+(?!node\b)\S/.test(head) ? dom : plain).push(file);
    }
  }
  return { plain, dom, own };
}
