// A bot command called end to end beside a plain message in the same channel and the same run, in
// real Chromium against the stand-in: for a command, from Enter on "Отправить команду" to the panel
// closing on its receipt (the key written to the journal first, the call sent, the receipt read);
// for a message, from Enter in the composer to its row holding the service's id. Both are timed in
// the page, from the key's own event to the change in the page, so that neither carries the driver's
// own checks and polling. Medians of ROUNDS each, taken in turns so that both meet the same machine.
// Goal: a command at most 1.3 × a message.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startStandService } from '../tools/stand-service/src/server.js';
import { launchBrowser, signIn } from './signedInPage.mjs';

const webRoot = resolve(process.argv[2] ?? 'build/web');
const ALICE = '76561198000000001';
const ROUNDS = Number(process.env.ROUNDS ?? 20);
const GOAL = 1.3;
// Accepted calls stay in the account's journal, which holds 30: a longer run would be refused.
if (!(ROUNDS >= 1 && ROUNDS <= 29)) throw new Error('ROUNDS: from 1 to 29, the journal holds 30 calls');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Arms a timer in the page: from the next Enter's keydown to the moment `selector` (holding `text`,
 * when given) is present, or gone when `gone`. Read it with `readTimer` after pressing. */
const armTimer = (page, selector, { text = null, gone = false } = {}) =>
  page.evaluate(
    ({ selector, text, gone }) => {
      window.benchTimer = new Promise((resolve) => {
        let start = null;
        const onKey = (event) => {
          if (event.key === 'Enter' && start === null) start = event.timeStamp;
        };
        const reached = () => {
          const found = [...document.querySelectorAll(selector)].some((node) => text === null || node.textContent.includes(text));
          return found !== gone;
        };
        const watch = new MutationObserver(() => {
          if (start === null || !reached()) return;
          watch.disconnect();
          document.removeEventListener('keydown', onKey, true);
          resolve(performance.now() - start);
        });
        document.addEventListener('keydown', onKey, true);
        watch.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['id'] });
      });
    },
    { selector, text, gone },
  );
const readTimer = (page) => page.evaluate(() => window.benchTimer);
const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-bot-call-'));
const service = await startStandService({ webRoot, dataDir: join(profile, 'stand'), livedIn: true });
const context = await launchBrowser(profile);
try {
  service.state.accounts.get(ALICE).bots = true;
  const page = await signIn(context, service.origin);
  await page.getByRole('treeitem', { name: 'Северный клуб' }).click();
  const composer = page.getByRole('textbox', { name: /^Написать в/ });
  await composer.waitFor();
  const messageMs = [];
  const commandMs = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    const text = `замер сообщения ${round}`;
    await composer.fill(text);
    // Sent once the service took it: the row leaves its pending id for the service's.
    await armTimer(page, '.chat-scroll [id^="msg-"]:not([id^="msg-pending-"])', { text });
    await composer.press('Enter');
    messageMs.push(await readTimer(page));

    await page.getByRole('button', { name: 'Команды ботов' }).click();
    const panel = page.getByRole('region', { name: 'Команды ботов' });
    await panel.getByRole('button', { name: /Погодник/ }).click();
    await panel.getByRole('button', { name: /\/weather/ }).click();
    await panel.getByRole('textbox').fill(`Город ${round}`);
    const send = panel.getByRole('button', { name: 'Отправить команду' });
    await page.waitForFunction(() => [...document.querySelectorAll('button')].some((button) => button.textContent === 'Отправить команду' && !button.disabled));
    await send.focus();
    await armTimer(page, 'section[aria-label="Команды ботов"]', { gone: true });
    await page.keyboard.press('Enter');
    commandMs.push(await readTimer(page));
    await panel.waitFor({ state: 'detached' });
  }
  const message = median(messageMs);
  const command = median(commandMs);
  const ratio = command / message;
  console.log(`plain message, Enter to the service's id in the feed, timed in the page: median ${message.toFixed(1)} ms over ${ROUNDS}`);
  console.log(`command call, Enter on send to the panel closing on its receipt, timed in the page: median ${command.toFixed(1)} ms over ${ROUNDS}`);
  console.log(`command / message: ${ratio.toFixed(2)} (goal: at most ${GOAL}, ${ratio <= GOAL ? 'met' : 'NOT met'})`);
} finally {
  await context.close();
  await service.close();
  await rm(profile, { recursive: true, force: true });
}
