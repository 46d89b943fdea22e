// Sending from the composer against the stand-in: the pending row at once, its confirmation by the
// echo's nonce in the same row, a refusal with its words and retry, and a pending row across a reload.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, seededSignedIn, standRecord, useHarness } from './harness';
import type { StandGatewayLog } from '../../tools/stand-service/src/server.js';

const h = useHarness();
const GENERAL = '912000000000000001';

const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');
const field = () => h.page.getByRole('textbox', { name: 'Написать в #общий' });
const rowOf = (text: string) => h.page.locator('.chat-vrow', { hasText: text });

async function openGeneral() {
  await h.page.goto(`${h.service.origin}/channels/910000000000000001/${GENERAL}`);
  await frame().waitFor();
  await field().waitFor();
}

async function write(text: string) {
  await field().fill(text);
  await field().press('Enter');
}

beforeEach(async () => {
  await seededSignedIn(h);
  await control(h.service, 'gateway/config', { sendMode: 'confirm' });
});

describe('sending from the composer', () => {
  it('Enter shows a pending row at once; the echo with the nonce confirms it in the same row', async () => {
    await openGeneral();
    await control(h.service, 'gateway/config', { sendMode: 'silent' });
    await write('первое сообщение из поля');
    const pending = rowOf('первое сообщение из поля').locator('.pending');
    await pending.waitFor();
    expect(await field().inputValue()).toBe('');
    await rowOf('первое сообщение из поля').evaluate((node) => ((node as HTMLElement & { mark?: string }).mark = 'тот же'));
    const log = await standRecord<StandGatewayLog>(h.service, 'gateway/log');
    const stored = log.stored.find((message) => message.content === 'первое сообщение из поля')!;
    const nonce = (log.received.filter((entry) => entry.t === 'msg:send').at(-1)!.d as { nonce: string }).nonce;
    await control(h.service, 'gateway/push', { frame: { t: 'msg:new', d: { message: stored, nonce } } });
    await expect.poll(() => pending.count()).toBe(0);
    expect(await rowOf('первое сообщение из поля').evaluate((node) => (node as HTMLElement & { mark?: string }).mark)).toBe('тот же');
  });

  it('a refusal marks the row failed with its words; a passing one offers "Повторить"', async () => {
    await openGeneral();
    await control(h.service, 'gateway/config', { sendMode: 'refuse', refusal: { reason: 'undeliverable' } });
    await write('не дойдёт');
    const final = rowOf('не дойдёт').locator('.msg-failed');
    await final.getByText(/^Сообщение не доставлено\./).waitFor();
    expect(await final.getByRole('button', { name: 'Повторить отправку' }).count()).toBe(0);

    await control(h.service, 'gateway/config', { sendMode: 'refuse', refusal: { reason: 'too-fast' } });
    await write('попробую ещё раз');
    const failed = rowOf('попробую ещё раз').locator('.msg-failed');
    await failed.getByText('Не отправлено').waitFor();
    await control(h.service, 'gateway/config', { sendMode: 'confirm' });
    await failed.getByRole('button', { name: 'Повторить отправку' }).click();
    await expect.poll(() => rowOf('попробую ещё раз').locator('.failed, .pending').count()).toBe(0);
  });

  it('a draft taller than the field\'s cap scrolls inside the field', async () => {
    await openGeneral();
    await field().fill(Array.from({ length: 60 }, (_, n) => `строка ${n + 1}`).join('\n'));
    const box = await field().evaluate((node) => ({
      overflow: getComputedStyle(node).overflowY,
      height: node.clientHeight,
      content: node.scrollHeight,
      window: window.innerHeight,
    }));
    expect(box.height).toBeLessThanOrEqual(box.window * 0.4 + 1);
    expect(box.content).toBeGreaterThan(box.height);
    expect(box.overflow).toBe('auto');
  });

  it('a reload keeps the pending row', async () => {
    await openGeneral();
    await control(h.service, 'gateway/config', { sendMode: 'silent' });
    await write('переживёт перезагрузку');
    await rowOf('переживёт перезагрузку').locator('.pending').waitFor();
    await h.page.reload();
    await frame().waitFor();
    await rowOf('переживёт перезагрузку').waitFor();
  });

  it('ArrowUp in the empty field edits the last own message; the stand-in\'s msg:edit shows the new text', async () => {
    await openGeneral();
    await write('с ошибкой');
    await expect.poll(() => rowOf('с ошибкой').locator('.pending').count()).toBe(0);
    await field().press('ArrowUp');
    const editor = h.page.getByRole('textbox', { name: 'Правка сообщения' });
    await editor.fill('без ошибки');
    await editor.press('Enter');
    await rowOf('без ошибки').getByText('(изм.)').waitFor();
  });
});
