// Start-up to the signed-in frame: from the program's start, with a session it saved before, to its
// main page painted signed in, beside a plain engine page (bare_page) of the same build loading the
// same web client from the stand-in with a session its profile saved before, in alternating pairs;
// prints each side's median and their ratio. BEFORE=DIR (a folder with an earlier build's `quorin`
// and `web/`) runs that build in the same pairs as well, beside its own plain page. TRACE=1 ends
// with one more start of each side and prints where its time went: the process before the page,
// each request of the page from its start to its end, the first paints and the signed-in frame.
// Started by bench/startup-vs-bare.sh; needs the WebSocket client of `node --experimental-websocket`.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { command, pageWhere, sleep, targets } from '../tools/engine-pages.mjs';
import { median } from './processTree.mjs';
import { start, startStandIn, stop } from './engineRuns.mjs';

const build = resolve(process.argv[2] ?? 'build-bench');
const before = process.env.BEFORE ? resolve(process.env.BEFORE) : null;
const PAIRS = Number(process.env.PAIRS ?? 9);
const GOAL = 1.2;
const SIGN_IN = readFileSync(new URL('../tools/engine-sign-in.js', import.meta.url), 'utf8');
// The lived-in account's first server in the rail: the frame is drawn with what the session loaded.
const SIGNED_IN_FRAME = `.app-frame .server-rail .rail-item[aria-label="Северный клуб"]`;
// The wall-clock time after the two frames that follow the signed-in frame's first appearance, and
// whether it was there already when the watch began (then the run tells nothing).
const WATCH = `new Promise((done) => {
  const late = !!document.querySelector(${JSON.stringify(SIGNED_IN_FRAME)});
  const paintedAt = () => requestAnimationFrame(() => requestAnimationFrame(() => done({ at: performance.timeOrigin + performance.now(), late })));
  if (late) return paintedAt();
  const watch = new MutationObserver(() => {
    if (!document.querySelector(${JSON.stringify(SIGNED_IN_FRAME)})) return;
    watch.disconnect();
    paintedAt();
  });
  watch.observe(document, { childList: true, subtree: true });
})`;

const debugPort = 20000 + (process.pid % 20000);

/** One side: how it starts, which of its pages is the signed-in one, and its saved home. */
function programSide(folder, origin) {
  const home = mkdtempSync(join(tmpdir(), 'quorin-startup-'));
  const env = {
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CONFIG_HOME: join(home, 'config'),
    QUORIN_SERVICE_ORIGIN: origin,
    QUORIN_LOGIN_ORIGIN: origin,
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}`,
  };
  return {
    home,
    launch: () => start(join(folder, 'quorin'), [], env),
    isSignInPage: (target) => target.url.startsWith(origin),
    isMainPage: (target) => target.url.startsWith('quorin:'),
  };
}

function bareSide(origin) {
  const home = mkdtempSync(join(tmpdir(), 'quorin-startup-bare-'));
  const env = { XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}` };
  return {
    home,
    // An application address: "/" serves the site's landing page first.
    launch: (path = '/channels/@me') => start(join(build, 'bench', 'bare_page'), [`${origin}${path}`, '--profile', 'bench'], env),
    isSignInPage: (target) => target.url.startsWith(origin),
    isMainPage: (target) => target.url.startsWith(origin),
  };
}

const evaluateOn = async (target, expression) => {
  const result = await command(target, 'Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
  if (result?.exceptionDetails) throw new Error(result.exceptionDetails.text);
  return result?.result?.value;
};

/** Signs the side in once, so that every measured start finds a saved session. */
async function signInOnce(side, program) {
  const child = program ? side.launch() : side.launch('/login');
  try {
    const login = await pageWhere(child, debugPort, 'the sign-in page', async (target) => side.isSignInPage(target) && (await evaluateOn(target, `!!document.querySelector('.login-panel')`)));
    await evaluateOn(login, SIGN_IN);
    await pageWhere(child, debugPort, 'the signed-in frame', async (target) => side.isMainPage(target) && (await evaluateOn(target, `!!document.querySelector(${JSON.stringify(SIGNED_IN_FRAME)})`)));
    // The session reaches the disk after the frame shows.
    await sleep(2000);
  } catch (error) {
    throw new Error(`${error.message}\n${child.lastErrors()}`);
  } finally {
    await stop(child);
  }
}

// The page's own timeline up to now, in milliseconds since its time origin.
const TIMELINE = `({
  origin: performance.timeOrigin,
  entries: performance.getEntries().map((entry) => ({
    type: entry.entryType, name: entry.name, start: entry.startTime, end: entry.responseEnd ?? entry.startTime + entry.duration, cached: entry.transferSize === 0 && entry.decodedBodySize > 0,
  })),
})`;

/**
 * Milliseconds from the start of the side's process to its signed-in frame painted; with `timeline`
 * also the page's timeline, with the process start in the page's time.
 */
async function timeToSignedInFrame(side, timeline = false) {
  const started = performance.timeOrigin + performance.now();
  const child = side.launch();
  const deadline = Date.now() + 60_000;
  try {
    for (;;) {
      if (child.exitCode !== null || child.signalCode !== null) throw new Error(`${child.spawnfile} exited with ${child.signalCode ?? child.exitCode}`);
      if (Date.now() > deadline) throw new Error('timed out waiting for the signed-in frame');
      const page = (await targets(debugPort).catch(() => [])).find(side.isMainPage);
      if (page) {
        const seen = await evaluateOn(page, WATCH).catch(() => null);
        if (seen) {
          if (seen.late) throw new Error('the signed-in frame was there before the watch began');
          if (!timeline) return seen.at - started;
          const { origin, entries } = await evaluateOn(page, TIMELINE);
          return { processStart: started - origin, frame: seen.at - origin, entries };
        }
      }
      await sleep(20);
    }
  } catch (error) {
    throw new Error(`${error.message}\n${child.lastErrors()}`);
  } finally {
    await stop(child);
  }
}

const builds = [];
try {
  for (const [name, folder] of [...(before ? [['before', before]] : []), ['this build', build]]) {
    const { stand, origin } = await startStandIn(join(folder, 'web'));
    const entry = { name, stand, program: programSide(folder, origin), bare: bareSide(origin), programMs: [], bareMs: [] };
    builds.push(entry);
    console.error(`${name}: signing in once`);
    await signInOnce(entry.program, true);
    await signInOnce(entry.bare, false);
  }
  for (let pair = 0; pair < PAIRS; pair += 1) {
    console.error(`pair ${pair + 1} of ${PAIRS}`);
    for (const entry of builds) {
      entry.programMs.push(await timeToSignedInFrame(entry.program));
      entry.bareMs.push(await timeToSignedInFrame(entry.bare));
    }
  }
  console.log(`Start-up to the signed-in frame painted (saved session), median of ${PAIRS} alternating pairs (goal: at most ${GOAL}x the plain page)`);
  let met = true;
  for (const entry of builds) {
    const [p, b] = [median(entry.programMs), median(entry.bareMs)];
    const ratios = entry.programMs.map((ms, n) => ms / entry.bareMs[n]);
    const ratio = p / b;
    if (entry.name === 'this build') met = ratio <= GOAL;
    console.log(`  ${entry.name}: program ${p.toFixed(0)} ms; plain page ${b.toFixed(0)} ms; ratio ${ratio.toFixed(2)} (pairs ${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)})`);
    console.log(`    program ${entry.programMs.map((v) => v.toFixed(0)).join(' ')}; plain page ${entry.bareMs.map((v) => v.toFixed(0)).join(' ')}`);
  }
  if (process.env.TRACE) {
    const shown = (ms) => ms.toFixed(0).padStart(6);
    for (const entry of builds) {
      for (const [side, label] of [[entry.program, 'program'], [entry.bare, 'plain page']]) {
        const { processStart, frame, entries } = await timeToSignedInFrame(side, true);
        console.log(`\n${entry.name}, ${label}: ms from the process start; the page began at ${shown(-processStart)}`);
        for (const item of entries.filter((e) => e.start <= frame).sort((a, b) => a.start - b.start)) {
          const name = item.name.replace(/^[a-z-]+:\/\/[^/]+/, '');
          console.log(`  ${shown(item.start - processStart)} ${shown(item.end - processStart)}  ${item.type.padEnd(10)} ${name.slice(0, 90)}${item.cached ? ' (cache)' : ''}`);
        }
        console.log(`  ${shown(frame - processStart)}         signed-in frame painted`);
      }
    }
  }
  process.exitCode = met ? 0 : 1;
} finally {
  for (const entry of builds) {
    await stop(entry.stand);
    rmSync(entry.program.home, { recursive: true, force: true });
    rmSync(entry.bare.home, { recursive: true, force: true });
  }
}
