// Channel switches on a large server: 500 channels in 20 categories and 5,000 members. Each switch is
// timed in the page from the click to the second animation frame after the clicked row shows as
// open and the chat heading names it; the two channels alternate, 50 switches after a warm-up.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startStandService } from '../tools/stand-service/src/server.js';
import { launchBrowser, signIn } from './signedInPage.mjs';

const SWITCHES = Number(process.env.SWITCHES ?? 50);
const WARM_UP = 4;
const webRoot = resolve(process.argv[2] ?? 'build/web');
const token = 'bench-navigation';

const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-'));
const service = await startStandService({ webRoot, dataDir: join(profile, 'stand'), livedIn: true, controlToken: token });
const control = async (path, body) => (await fetch(`${service.origin}/__stand/${path}`, { method: 'POST', headers: { 'x-stand-token': token, 'content-type': 'application/json' }, body: JSON.stringify(body) })).json();
const context = await launchBrowser(profile);
try {
  const { guildId } = await control('seed-people', { members: 5000 });
  await control('seed-channels', { guildId, channels: 500, perCategory: 25 });
  const page = await signIn(context, service.origin);
  const first = '960000000000000000';
  const second = '960000000000000001';
  await page.goto(`${service.origin}/channels/${guildId}/${first}`);
  await page.locator(`[data-ch-id="${first}"] .channel[data-active="true"]`).waitFor({ timeout: 30_000 });
  const times = [];
  for (let index = 0; index < SWITCHES + WARM_UP; index += 1) {
    const target = index % 2 === 0 ? second : first;
    const ms = await page.evaluate(
      (id) =>
        new Promise((done) => {
          const button = document.querySelector(`[data-ch-id="${id}"] .channel`);
          const name = button.querySelector('.channel-name').textContent;
          const started = performance.now();
          const opened = () => button.getAttribute('data-active') === 'true' && [...document.querySelectorAll('main h1, main h2, main h3')].some((heading) => heading.textContent?.trim() === name);
          const finish = () => requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - started)));
          const watch = new MutationObserver(() => {
            if (!opened()) return;
            watch.disconnect();
            finish();
          });
          watch.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
          button.click();
        }),
      target,
    );
    if (index >= WARM_UP) times.push(ms);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`channel switch on a server of 500 channels and 5000 members: median ${median.toFixed(1)} ms, best ${times[0].toFixed(1)} ms, worst ${times.at(-1).toFixed(1)} ms over ${times.length} switches`);
} finally {
  await context.close();
  await service.close();
  await rm(profile, { recursive: true, force: true });
}
