// Forwarding and reporting a message against the stand-in: the cap of five targets, a target whose
// send went unconfirmed locked with its reason, the footer's picture and one that does not open, a
// comment of spaces sent as no details, and the pending report refused with 409.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, seededSignedIn, standRecord, useHarness } from './harness';
import { solidPng } from './pictures';

const h = useHarness();
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';

const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');
const modal = (name: string) => h.page.getByRole('dialog', { name });

async function openMenuOf(text: string, item: string) {
  await h.page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
  await frame().waitFor();
  await h.page.locator('main .chat-vrow', { hasText: text }).click({ button: 'right' });
  await h.page.getByRole('menuitem', { name: item }).click();
}

beforeEach(async () => {
  await seededSignedIn(h);
  await control(h.service, 'gateway/config', { sendMode: 'confirm' });
});

describe('forwarding', () => {
  it('a sixth target shows the cap notice and selects nothing', async () => {
    await openMenuOf('Я буду после восьми.', 'Переслать');
    const options = modal('Переслать').getByRole('option');
    await expect.poll(() => options.count()).toBeGreaterThan(6);
    for (let index = 0; index < 6; index += 1) await options.nth(index).click();
    await h.page.getByText('Больше 5 за раз нельзя').waitFor();
    expect(await modal('Переслать').locator('[role="option"][aria-selected="true"]').count()).toBe(5);
  });

  it('a target whose send went unconfirmed is locked with its reason; a confirmed forward closes the window', async () => {
    await openMenuOf('Я буду после восьми.', 'Переслать');
    await control(h.service, 'gateway/config', { sendMode: 'silent' });
    const news = modal('Переслать').getByRole('option', { name: 'Канал новости, сервер Северный клуб' });
    await news.click();
    await modal('Переслать').getByRole('button', { name: 'Отправить' }).click();
    await modal('Переслать').getByText('Отправка не подтверждена. Проверьте переписку перед новой отправкой.').waitFor({ timeout: 20_000 });
    expect(await news.getAttribute('aria-disabled')).toBe('true');
    expect(await news.getAttribute('title')).toBe('отправка не подтверждена. Проверьте переписку перед новой отправкой');
    expect(await modal('Переслать').getByRole('button', { name: 'Отправить' }).isDisabled()).toBe(true);

    await control(h.service, 'gateway/config', { sendMode: 'confirm' });
    await modal('Переслать').getByRole('option', { name: 'Канал фото, сервер Северный клуб' }).click();
    await modal('Переслать').getByRole('button', { name: 'Отправить' }).click();
    await h.page.locator('.toast-head', { hasText: 'Переслано' }).waitFor();
    expect(await modal('Переслать').count()).toBe(0);
  });

  it('the emoji button puts the picked emoji at the caret of the comment', async () => {
    await openMenuOf('Я буду после восьми.', 'Переслать');
    const comment = modal('Переслать').getByRole('textbox', { name: 'Добавить сообщение (необязательно)' });
    await comment.fill('смотри сюда');
    await comment.evaluate((field: HTMLInputElement) => field.setSelectionRange(6, 6));
    await modal('Переслать').getByRole('button', { name: 'Выбрать эмодзи' }).click();
    const picker = h.page.getByRole('dialog', { name: 'Выбор эмодзи' });
    await picker.getByRole('searchbox', { name: 'Поиск эмодзи' }).fill('ракета');
    await picker.getByRole('region', { name: 'Найдено' }).getByRole('button', { name: ':rocket:' }).click();
    await expect.poll(() => comment.inputValue()).toBe('смотри🚀 сюда');
    expect(await modal('Переслать').count()).toBe(1);
  });
  it('the footer shows the picture of the message; a picture that does not open is named instead', async () => {
    await h.page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
    await frame().waitFor();
    await h.page.locator('.composer input[type="file"]').setInputFiles([{ name: 'закат.png', mimeType: 'image/png', buffer: solidPng(120, 80, [220, 120, 40]) }]);
    await h.page.locator('.staging-card:not(.staging-tile)').waitFor({ timeout: 20_000 });
    await h.page.locator('.composer textarea').fill('закат с крыши');
    await h.page.locator('.composer textarea').press('Enter');
    const row = h.page.locator('main .chat-vrow', { hasText: 'закат с крыши' });
    await row.locator('.att-image[data-state="готово"]').waitFor({ timeout: 20_000 });
    await row.click({ button: 'right' });
    await h.page.getByRole('menuitem', { name: 'Переслать' }).click();
    const picture = modal('Переслать').locator('.forward-preview-picture');
    await expect.poll(() => picture.evaluate((node: HTMLImageElement) => node.complete && node.naturalWidth > 0)).toBe(true);
    await h.page.keyboard.press('Escape');

    const stored = h.service.state.chat.channels.get(GENERAL)!.at(-1)!;
    const gone = { url: `/uploads/${'0'.repeat(32)}.webp`, thumbUrl: `/uploads/${'0'.repeat(32)}.webp`, width: 120, height: 80 };
    const message = { ...stored, id: '999000000000000002', content: '', attachments: [gone], reactions: [], createdAt: new Date().toISOString() };
    await control(h.service, 'gateway/push', { frame: { t: 'msg:new', d: { message } } });
    await h.page.locator('main .chat-vrow', { hasText: 'Картинку не удалось загрузить' }).click({ button: 'right' });
    await h.page.getByRole('menuitem', { name: 'Переслать' }).click();
    await modal('Переслать').locator('.forward-preview-line', { hasText: 'Изображение (не открылось)' }).waitFor();
    expect(await modal('Переслать').locator('.forward-preview-picture').count()).toBe(0);
  });
});

describe('reports', () => {
  it('a comment of spaces sends no details; a second report while the first is pending shows the 409 text', async () => {
    await openMenuOf('Я буду после восьми.', 'Пожаловаться');
    const window = modal('Пожаловаться на сообщение');
    await window.getByPlaceholder('Что именно нарушает правила?').fill('    ');
    await window.getByRole('button', { name: 'Отправить жалобу' }).click();
    await window.getByText('Жалоба отправлена').waitFor();
    const reports = await standRecord<{ reason: string; details?: string }[]>(h.service, 'reports');
    expect(reports).toHaveLength(1);
    expect(reports[0]).toMatchObject({ type: 'message', reason: 'spam' });
    expect(reports[0]).not.toHaveProperty('details');
    await window.getByRole('button', { name: 'Готово' }).click();

    await openMenuOf('Я буду после восьми.', 'Пожаловаться');
    await modal('Пожаловаться на сообщение').getByRole('button', { name: 'Отправить жалобу' }).click();
    await modal('Пожаловаться на сообщение').getByText('Ваша прошлая жалоба на это ещё не разобрана — она уже в очереди.').waitFor();
    expect(await modal('Пожаловаться на сообщение').getByRole('button', { name: 'Отправить жалобу' }).isEnabled()).toBe(true);
  });
});
