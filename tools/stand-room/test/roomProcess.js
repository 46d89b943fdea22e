// The room in a process of its own: its WebRTC stack and the native SDK's must not share one.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const main = fileURLToPath(new URL('../src/main.js', import.meta.url));

export function startRoomProcess(args = []) {
  const child = spawn(process.execPath, [main, ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  return new Promise((resolve, reject) => {
    child.once('error', reject);
    exited.then(({ code, signal }) => reject(new Error(`room exited (${code ?? signal}) before it listened`)));
    createInterface({ input: child.stdout }).once('line', (line) => {
      resolve({
        ...JSON.parse(line),
        async close() {
          child.kill('SIGTERM');
          return exited;
        },
      });
    });
  });
}
