// Builds the web client once when the folder the tests read has none, and makes the token that the
// stand-in's control routes take for this run and the folder the files share during it; keeps the
// run's browsers as low as the run.
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { lowerBrowserSessions } from './browserSessions';
import { RUN_FOLDER_VARIABLE } from './runFolder';
import { STAND_TOKEN_VARIABLE } from './standToken';
import { WEB_OUT } from './webOut';

export default function setup(): () => void {
  process.env[STAND_TOKEN_VARIABLE] = randomBytes(24).toString('base64url');
  const runFolder = mkdtempSync(join(tmpdir(), 'quorin-e2e-run-'));
  process.env[RUN_FOLDER_VARIABLE] = runFolder;
  buildOnce();
  const stopLowering = lowerBrowserSessions();
  return () => {
    stopLowering();
    rmSync(runFolder, { recursive: true, force: true });
  };
}

function buildOnce(): void {
  if (existsSync(join(WEB_OUT, 'index.html')) && existsSync(join(WEB_OUT, 'offline.html'))) return;
  execFileSync('npm', ['run', 'build'], {
    cwd: resolve(__dirname, '..'),
    // The test runner sets NODE_ENV=test; the client under test is the production build.
    env: { ...process.env, NODE_ENV: 'production', QUORIN_WEB_OUT: WEB_OUT },
    stdio: 'inherit',
  });
}
