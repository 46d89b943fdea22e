// The audit log of a server with 5,000 entries against the members pane of a server with 5,000
// members, in the same run: frame times while each scrolls top to bottom a step per frame. The log
// is loaded whole first (its pages come 50 at a time), then scrolled; the goal is a median and a
// 95th percentile at most 1.2 times the members pane's.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startStandService } from '../tools/stand-service/src/server.js';
import { frameFigures, scrollFrames } from './scrollFrames.mjs';
import { launchBrowser, signIn } from './signedInPage.mjs';

const COUNT = Number(process.env.COUNT ?? 5000);
const GOAL = 1.2;
const STEP_PX = Number(process.env.STEP_PX ?? 40);
const webRoot = resolve(process.argv[2] ?? 'build/web');
const token = 'bench-audit';
const ACTIONS = ['member:ban', 'role:update', 'guild:update', 'member:timeout', 'guard:raid', 'message:bulk-delete'];

const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-'));
const service = await startStandService({ webRoot, dataDir: join(profile, 'stand'), livedIn: true, controlToken: token });
const control = async (path, body) => (await fetch(`${service.origin}/__stand/${path}`, { method: 'POST', headers: { 'x-stand-token': token, 'content-type': 'application/json' }, body: JSON.stringify(body) })).json();
const context = await launchBrowser(profile);
try {
  const { guildId } = await control('seed-people', { members: COUNT });
  const guild = service.state.guilds.get(guildId);
  const people = [...guild.members];
  const started = Date.now();
  guild.audit = Array.from({ length: COUNT }, (_, index) => {
    const action = ACTIONS[index % ACTIONS.length];
    const guard = action.startsWith('guard:');
    return {
      id: `a-${String(index).padStart(5, '0')}`,
      actorId: guard ? 'system' : people[index % people.length],
      actorName: guard ? 'Защита сервера' : `Участник ${index}`,
      action,
      targetType: action.startsWith('member:') ? 'user' : 'guild',
      targetId: action.startsWith('member:') ? people[(index + 7) % people.length] : null,
      targetName: action.startsWith('member:') ? `Цель ${index}` : null,
      reason: index % 5 === 0 ? 'по жалобе' : null,
      metadata: action === 'message:bulk-delete' ? { count: 12, channelName: 'генерал' } : action === 'guild:update' ? { fieldsLabel: 'название' } : null,
      createdAt: new Date(started - index * 60_000).toISOString(),
    };
  });
  const page = await signIn(context, service.origin);
  await page.goto(`${service.origin}/channels/${guildId}/921000000000000001`);
  await page.locator('.members-list .member').first().waitFor({ timeout: 30_000 });
  await page.waitForTimeout(1000);
  const members = frameFigures(await scrollFrames(page, '.members-list', '.members-slot', STEP_PX));

  await page.getByRole('button', { name: /^Настройки сервера/ }).first().click();
  const dialog = page.getByRole('dialog', { name: 'Настройки сервера' });
  await dialog.getByRole('tab', { name: 'Журнал аудита' }).click();
  await dialog.locator('.audit-entry').first().waitFor({ timeout: 30_000 });
  const more = dialog.getByRole('button', { name: 'Показать ещё' });
  while ((await dialog.locator('.audit-more').count()) > 0) {
    await more.click();
    await page.waitForFunction(() => !document.querySelector('.audit-more[disabled]'));
  }
  // Loading scrolled the log to its end; the measured scroll starts at the top.
  await page.locator('[role="dialog"] .settings-page').evaluate((scroller) => (scroller.scrollTop = 0));
  await page.waitForTimeout(1000);
  const loaded = await dialog.locator('.audit-list').evaluate((list) => list.getBoundingClientRect().height);
  const auditFrames = await scrollFrames(page, '[role="dialog"] .settings-page', '.audit-slot', STEP_PX);
  const audit = frameFigures(auditFrames);

  const line = (name, figures) => `${name}: ${figures.count} frames, median ${figures.median.toFixed(1)} ms, p95 ${figures.p95.toFixed(1)} ms, worst ${figures.worst.toFixed(1)} ms`;
  console.log(`${COUNT} rows each, ${STEP_PX} px a frame`);
  console.log(line('members pane', members));
  console.log(`${line('audit log', audit)}; list ${Math.round(loaded)} px tall, page ${auditFrames.height} px`);
  const ratios = { median: audit.median / members.median, p95: audit.p95 / members.p95 };
  console.log(`audit / members: median ${ratios.median.toFixed(2)}×, p95 ${ratios.p95.toFixed(2)}× (goal ≤ ${GOAL}×)`);
  if (ratios.median > GOAL || ratios.p95 > GOAL) process.exitCode = 1;
} finally {
  await context.close();
  await service.close();
  await rm(profile, { recursive: true, force: true });
}
