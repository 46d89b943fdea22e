// The processes of the benchmarks that run whole programs: a program started with its last errors
// kept, its stop with a time limit, and the stand-in of the service on a free port.
import { spawn } from 'node:child_process';
import { join } from 'node:path';

/** Starts `command`; `lastErrors()` gives the end of what it wrote to its error stream. */
export function start(command, args, env) {
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (chunk) => {
    errors = (errors + chunk).slice(-4000);
  });
  child.lastErrors = () => errors;
  return child;
}

/** Asks the child to end, and kills it when it has not within 5 s. */
export async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const gone = new Promise((done) => child.once('exit', done));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
  await gone;
  clearTimeout(timer);
}

/** The stand-in serving `webRoot`, and its origin. */
export async function startStandIn(webRoot) {
  const stand = spawn('node', [join(import.meta.dirname, '../tools/stand-service/src/main.js'), '--port', '0', '--web', webRoot], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const origin = await new Promise((done, fail) => {
    stand.stdout.once('data', (line) => done(String(line).trim()));
    stand.once('exit', () => fail(new Error('the stand-in did not start')));
  });
  return { stand, origin };
}
