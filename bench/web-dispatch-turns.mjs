// The gateway dispatch against its floor as the page runs it: each web folder given (this tree's
// when none is) has its dispatch modules bundled as the page's build makes them, and all of them run
// the same frames in one Node process, in rounds whose order rotates, each tree's dispatch beside
// the floor of its own schema checks. Run by hand:
//   node bench/web-dispatch-turns.mjs [WEB-FOLDER…]      (ROUNDS=60 by default, after 6 to warm up)
// e.g. a tree before a change and this one: node bench/web-dispatch-turns.mjs /tmp/before/web web
// The Vitest bench (bench/web-dispatch.sh) loads each module through its runner, whose imports are
// property reads; here the modules call each other as in the page, and two trees meet one machine.
// Figures are whole runs: the mean over every measured round.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const here = resolve(import.meta.dirname, '../web');
const folders = (process.argv.length > 2 ? process.argv.slice(2) : [here]).map((folder) => resolve(folder));
const ROUNDS = Number(process.env.ROUNDS ?? 60);
const WARM_UP = 6;
const GOAL = 1.5;
const FRAMES = 10_000;

const { build, runnerImport } = await import(pathToFileURL(join(here, 'node_modules/vite/dist/node/index.js')).href);
const out = mkdtempSync(join(tmpdir(), 'quorin-dispatch-turns-'));

/** One plain module of `exports` (source file → names, '*' for all of them), bundled with the folder's own build names. */
async function bundled(folder, name, exports) {
  const entry = join(out, `${name}.entry.js`);
  writeFileSync(entry, Object.entries(exports).map(([file, names]) => (names === '*' ? `export * from ${JSON.stringify(join(folder, file))};` : `export { ${names} } from ${JSON.stringify(join(folder, file))};`)).join('\n'));
  const { module: defines } = await runnerImport(join(folder, 'buildDefines.ts'));
  const dir = join(out, name);
  await build({
    root: folder,
    configFile: false,
    publicDir: false,
    logLevel: 'error',
    define: defines.buildDefines(),
    build: { outDir: dir, minify: false, target: 'node20', lib: { entry: { [name]: entry }, formats: ['es'] }, rolldownOptions: { external: [/^node:/] } },
  });
  writeFileSync(join(dir, 'package.json'), '{"type":"module"}');
  return import(pathToFileURL(join(dir, `${name}.js`)).href);
}

try {
  const { CHANNELS, benchUser, mixedFrames } = await bundled(here, 'frames', { 'src/store/chat/dispatchFramesForTests.ts': 'CHANNELS, benchUser, mixedFrames' });
  const texts = mixedFrames(FRAMES).map((frame) => JSON.stringify(frame));
  const runs = [];
  for (const [index, folder] of folders.entries()) {
    const tree = await bundled(folder, `tree${index}`, {
      'src/shared/wireValidation.ts': 'loadWireValidation, checkSafely',
      'src/services/session/useSession.ts': 'useSession',
      'src/store/session/frames.ts': '*',
      'src/store/core/frameIntake.ts': 'applyFrames',
      'src/store/core/frames.ts': 'frameSchemaOf',
      'src/store/chat/messageFeed.ts': 'Feed',
      'src/store/core/useApp.ts': 'initialAppState, useApp',
    });
    // A tree from before the handlers were installed by call registers them as its modules load.
    tree.installFrameHandlers?.();
    await tree.loadWireValidation();
    tree.useSession.setState({ status: 'in', user: benchUser });
    const feeds = () => Object.fromEntries(Array.from({ length: CHANNELS }, (_, channel) => [`c${channel}`, tree.Feed.empty]));
    // The floor: what reading the frames costs at the least, with this tree's own checks.
    const floor = () => {
      for (const text of texts) {
        const frame = JSON.parse(text);
        const schema = tree.frameSchemaOf(frame.t);
        if (schema) tree.checkSafely(schema, frame.d);
      }
    };
    // As the connection hands them in: each read off the socket's text, then the burst in one write.
    const dispatch = () => tree.applyFrames(texts.map((text) => ({ frame: JSON.parse(text) })));
    const fresh = () => tree.useApp.setState({ ...tree.initialAppState(), messages: feeds() });
    runs.push({ folder, kind: 'floor', run: floor, before: () => undefined, total: 0 }, { folder, kind: 'dispatch', run: dispatch, before: fresh, total: 0 });
  }
  for (let round = 0; round < WARM_UP + ROUNDS; round += 1) {
    for (let k = 0; k < runs.length; k += 1) {
      const entry = runs[(round + k) % runs.length];
      entry.before();
      const started = performance.now();
      entry.run();
      if (round >= WARM_UP) entry.total += performance.now() - started;
    }
  }
  console.log(`${FRAMES.toLocaleString('en')} mixed frames, bundled, ${ROUNDS} rounds in rotating turns, each run whole:`);
  for (const folder of folders) {
    const [floor, dispatch] = ['floor', 'dispatch'].map((kind) => runs.find((entry) => entry.folder === folder && entry.kind === kind).total / ROUNDS);
    const apart = dispatch / floor;
    console.log(`  ${folder}: dispatch ${dispatch.toFixed(1)} ms, the floor ${floor.toFixed(1)} ms, ${apart.toFixed(2)}× (goal: at most ${GOAL}×, ${apart <= GOAL ? 'met' : 'NOT met'})`);
  }
} finally {
  rmSync(out, { recursive: true, force: true });
}
