// Attachments against the stand-in: staging with its limit and cut note, uploads one at a time,
// sending while files upload with the retry and send-without choices, and pictures of a message in
// their grid and the viewer.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, seededSignedIn, useHarness } from './harness';
import { solidPng } from './pictures';

const h = useHarness();
const GENERAL = '912000000000000001';

const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');
const field = () => h.page.locator('.composer textarea');
const staging = () => h.page.getByRole('region', { name: 'Прикреплено к сообщению' });
const stagedCards = () => staging().locator('.staging-card:not(.staging-tile)');
const fileInput = () => h.page.locator('.composer input[type="file"]');
const rowOf = (text: string) => h.page.locator('.chat-vrow', { hasText: text });

const textFile = (name: string) => ({ name, mimeType: 'text/plain', buffer: Buffer.from(`содержимое ${name}`) });

async function openGeneral() {
  await h.page.goto(`${h.service.origin}/channels/910000000000000001/${GENERAL}`);
  await frame().waitFor();
  await field().waitFor();
}

/** Upload answers that wait, then go through to the stand-in's own handler. */
async function slowUploads(times: number, delayMs: number) {
  await control(h.service, 'script', { method: 'POST', path: '/api/upload/file', times, delayMs, passThrough: true });
}

/** Drags files over the chat and drops them, as the system's file manager would. */
async function dropFiles(names: string[], { release = true } = {}) {
  await h.page.evaluate(
    ({ names, release }) => {
      const data = new DataTransfer();
      for (const name of names) data.items.add(new File([`содержимое ${name}`], name, { type: 'text/plain' }));
      const target = document.querySelector('.chat-feed, .chat') as HTMLElement;
      for (const type of ['dragenter', 'dragover']) target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
      if (release) target.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));
    },
    { names, release },
  );
}

beforeEach(async () => {
  await seededSignedIn(h);
  await control(h.service, 'gateway/config', { sendMode: 'confirm' });
});

describe('staging attachments', () => {
  it('uploads one at a time; with the limit of 10 and 8 staged, a drop of 5 attaches 2 with the cut note', async () => {
    await openGeneral();
    await slowUploads(3, 300);
    await fileInput().setInputFiles(Array.from({ length: 8 }, (_, i) => textFile(`заметка-${i + 1}.txt`)));
    const tiles = staging().locator('.staging-tile');
    await tiles.first().waitFor();
    expect(await tiles.filter({ hasText: 'загружается…' }).count()).toBe(1);
    expect(await tiles.filter({ hasText: 'ждёт очереди' }).count()).toBeGreaterThan(0);
    await expect.poll(() => stagedCards().count(), { timeout: 20_000 }).toBe(8);

    await dropFiles(['a.txt', 'b.txt', 'c.txt', 'd.txt', 'e.txt'], { release: false });
    await h.page.locator('.drop-overlay').getByText('Поместятся первые 2 из 5: в одно сообщение входит не больше 10 вложений').waitFor();
    await h.page.locator('.drop-overlay').getByText('к сообщению в #общий').waitFor();
    await dropFiles(['a.txt', 'b.txt', 'c.txt', 'd.txt', 'e.txt']);
    await expect.poll(() => h.page.locator('.drop-overlay').count()).toBe(0);
    await staging().getByRole('alert').getByText('Взяли первые 2: в одно сообщение помещается не больше 10 вложений.').waitFor();
    await expect.poll(() => stagedCards().count(), { timeout: 20_000 }).toBe(10);
    await staging().getByText('Больше 10 в одно сообщение не поместится').waitFor();

    await dropFiles(['f.txt'], { release: false });
    await h.page.locator('.drop-overlay').getByText('Больше вложений не поместится').waitFor();
  });

  it('sending while a file uploads queues the message and empties the composer; a retryable failure offers "Повторить"', async () => {
    await openGeneral();
    await control(h.service, 'script', { method: 'POST', path: '/api/upload/file', delayMs: 1500, status: 500, body: {} });
    await fileInput().setInputFiles([textFile('отчёт.txt')]);
    await staging().getByText('загружается…').waitFor();
    await field().fill('с файлом в пути');
    await field().press('Enter');
    expect(await field().inputValue()).toBe('');
    await expect.poll(() => staging().count()).toBe(0);
    const row = rowOf('с файлом в пути');
    await row.getByRole('list', { name: 'Файлы сообщения' }).waitFor();
    await row.getByText('Загружено 0 из 1').waitFor();

    await row.getByText('Не отправлено.').waitFor({ timeout: 10_000 });
    await row.getByRole('button', { name: 'Отправить без него' }).waitFor();
    await row.getByRole('button', { name: 'Повторить', exact: true }).click();
    await row.locator('.att-file', { hasText: 'отчёт.txt' }).waitFor({ timeout: 10_000 });
    await expect.poll(() => row.locator('.pending, .uploading').count()).toBe(0);
  });

  it('a final failure offers "Отправить без него" without "Повторить", and that sends the text alone', async () => {
    await openGeneral();
    await control(h.service, 'script', { method: 'POST', path: '/api/upload/file', delayMs: 800, status: 400, body: { error: 'not-allowed' } });
    await fileInput().setInputFiles([textFile('программа.txt')]);
    await staging().getByText('загружается…').waitFor();
    await field().fill('без программы');
    await field().press('Enter');
    const row = rowOf('без программы');
    await row.getByText('Такой файл мы не принимаем', { exact: false }).waitFor({ timeout: 10_000 });
    expect(await row.getByRole('button', { name: 'Повторить', exact: true }).count()).toBe(0);
    await row.getByRole('button', { name: 'Отправить без него' }).click();
    await expect.poll(() => row.locator('.pending, .uploading, .queued-uploads').count()).toBe(0);
  });
});

describe('pasting files', () => {
  it('files pasted into the field are staged; text pasted alone stays text', async () => {
    await openGeneral();
    await field().evaluate((textarea) => {
      const data = new DataTransfer();
      data.items.add(new File(['раз'], 'вставка.txt', { type: 'text/plain' }));
      textarea.dispatchEvent(new ClipboardEvent('paste', { bubbles: true, cancelable: true, clipboardData: data }));
    });
    await expect.poll(() => stagedCards().count(), { timeout: 15_000 }).toBe(1);
    await staging().getByText('вставка.txt').waitFor();
    const kept = await field().evaluate((textarea) => {
      const data = new DataTransfer();
      data.setData('text/plain', 'просто текст');
      return textarea.dispatchEvent(new ClipboardEvent('paste', { bubbles: true, cancelable: true, clipboardData: data }));
    });
    expect(kept).toBe(true);
  });
});

describe('editing a staged picture', () => {
  it('opens the cropper on the stored picture; a square crop with a new name replaces the staged entry', async () => {
    await openGeneral();
    await fileInput().setInputFiles([{ name: 'закат.png', mimeType: 'image/png', buffer: solidPng(160, 90, [200, 90, 20]) }]);
    await expect.poll(() => stagedCards().count(), { timeout: 20_000 }).toBe(1);
    const before = await h.page.evaluate(() => document.querySelector('.staging-card img')?.getAttribute('src'));
    await staging().getByRole('button', { name: 'Изменить закат.png' }).click();
    const dialog = h.page.getByRole('dialog', { name: 'Изменить вложение' });
    await dialog.locator('.cropper-frame img').waitFor();
    expect(await dialog.getByRole('radio', { name: 'Целиком' }).getAttribute('aria-checked')).toBe('true');
    await dialog.getByRole('radio', { name: 'Обрезать' }).click();
    await dialog.getByRole('radio', { name: '1:1' }).click();
    await dialog.getByLabel('Имя файла').fill('квадрат');
    await dialog.getByRole('button', { name: 'Применить' }).click();
    await expect.poll(() => staging().getByText('квадрат.png').count(), { timeout: 15_000 }).toBe(1);
    expect(await dialog.count()).toBe(0);
    expect(await h.page.evaluate(() => document.querySelector('.staging-card img')?.getAttribute('src'))).not.toBe(before);
    await field().fill('квадратный закат');
    await field().press('Enter');
    await expect.poll(() => h.service.state.chat.channels.get(GENERAL)!.some((message) => message.content === 'квадратный закат'), { timeout: 15_000 }).toBe(true);
    const sent = h.service.state.chat.channels.get(GENERAL)!.find((message) => message.content === 'квадратный закат')!;
    expect(sent.attachments).toHaveLength(1);
    expect(sent.attachments![0]).toMatchObject({ name: 'квадрат.png', width: 1600, height: 1600 });
  });
});

describe('attachments of a sent message', () => {
  it('an edit removes one file and adds another, and the saved message carries the new list', async () => {
    await openGeneral();
    await fileInput().setInputFiles([textFile('а.txt'), textFile('б.txt')]);
    await expect.poll(() => stagedCards().count(), { timeout: 20_000 }).toBe(2);
    await field().fill('два файла');
    await field().press('Enter');
    await expect.poll(() => h.service.state.chat.channels.get(GENERAL)!.some((message) => message.content === 'два файла'), { timeout: 15_000 }).toBe(true);
    await expect.poll(() => rowOf('два файла').locator('.pending').count()).toBe(0);
    await field().press('ArrowUp');
    const editor = h.page.getByRole('region', { name: '2 вложения в сообщении' });
    await editor.waitFor();
    await editor.getByRole('button', { name: 'Убрать б.txt' }).click();
    await h.page.getByRole('region', { name: '1 вложение в сообщении' }).waitFor();
    await h.page.locator('.message-attachments-editor input[type="file"]').setInputFiles([textFile('в.txt')]);
    const after = h.page.getByRole('region', { name: '2 вложения в сообщении' });
    await after.getByText('в.txt').waitFor({ timeout: 15_000 });
    await h.page.getByRole('textbox', { name: 'Правка сообщения' }).press('Enter');
    await expect
      .poll(() => h.service.state.chat.channels.get(GENERAL)!.find((message) => message.content === 'два файла')?.attachments?.map((item) => item.name), { timeout: 15_000 })
      .toEqual(['а.txt', 'в.txt']);
    await rowOf('два файла').getByText('(изм.)').waitFor();
  });
});

describe('pictures of a message', () => {
  it('seven pictures form a grid of five columns and open the viewer with seven siblings', async () => {
    await openGeneral();
    const colours: [number, number, number][] = [[200, 40, 40], [40, 200, 40], [40, 40, 200], [200, 200, 40], [40, 200, 200], [200, 40, 200], [120, 120, 120]];
    await fileInput().setInputFiles(colours.map((colour, i) => ({ name: `снимок-${i + 1}.png`, mimeType: 'image/png', buffer: solidPng(64 + i * 8, 48, colour) })));
    await expect.poll(() => stagedCards().count(), { timeout: 30_000 }).toBe(7);
    await field().fill('семь снимков');
    await field().press('Enter');
    const row = rowOf('семь снимков');
    const grid = row.locator('.att-grid');
    await grid.waitFor();
    expect(await grid.getAttribute('data-n')).toBe('5');
    expect(await grid.locator('.att-image').count()).toBe(7);
    await row.getByRole('group', { name: '7 вложений' }).waitFor();

    await grid.locator('.att-image').nth(2).click();
    const viewer = h.page.getByRole('dialog', { name: 'Просмотр: снимок-3.png' });
    await viewer.waitFor();
    await viewer.getByText('3 из 7').waitFor();
    expect(await h.page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Закрыть');
    await h.page.keyboard.press('ArrowRight');
    await h.page.getByRole('dialog', { name: 'Просмотр: снимок-4.png' }).getByText('4 из 7').waitFor();
    await h.page.getByRole('button', { name: 'Следующая картинка' }).click();
    await h.page.getByText('5 из 7').waitFor();
    await h.page.locator('.lightbox-stage img[data-loaded]').waitFor();
    await h.page.getByRole('button', { name: 'Приблизить' }).click();
    await h.page.getByRole('button', { name: 'Вписать в экран', pressed: true }).waitFor();
    await h.page.keyboard.press('Escape');
    await expect.poll(() => h.page.getByRole('dialog').count()).toBe(0);
  });

  it('a GIF message is drawn at its scaled size and, when no rendition loads, says so', async () => {
    await openGeneral();
    const stored = h.service.state.chat.channels.get(GENERAL)!.at(-1)!;
    const base = 'https://gif-media1.quoval.ru/ii/kot';
    const gif = { provider: 'klipy', slug: 'kot-1', title: 'кот', mp4: `${base}/a.mp4`, webp: `${base}/a.webp`, jpg: `${base}/a.jpg`, width: 800, height: 400 };
    const message = { ...stored, id: '999000000000000001', content: '', attachments: [], reactions: [], gif, createdAt: new Date().toISOString() };
    await control(h.service, 'gateway/push', { frame: { t: 'msg:new', d: { message } } });
    const shown = h.page.getByRole('img', { name: 'GIF «кот»' });
    await shown.waitFor();
    expect(await shown.evaluate((node) => [node.clientWidth, node.clientHeight])).toEqual([400, 200]);
    await shown.getByText('кот — не загрузился').waitFor({ timeout: 20_000 });
  });

  it('a spoiler picture stays hidden after its description is edited', async () => {
    await openGeneral();
    await fileInput().setInputFiles([{ name: 'тайна.png', mimeType: 'image/png', buffer: solidPng(80, 60, [10, 10, 10]) }]);
    await expect.poll(() => stagedCards().count(), { timeout: 20_000 }).toBe(1);
    await staging().getByRole('button', { name: 'Пометить как спойлер' }).click();
    await field().fill('под спойлером');
    await field().press('Enter');
    const row = rowOf('под спойлером');
    const cover = row.getByRole('button', { name: 'Показать скрытое изображение' });
    await cover.waitFor();
    await cover.click();
    await row.locator('.att-image').waitFor();

    const stored = h.service.state.chat.channels.get(GENERAL)!.find((message) => message.content === 'под спойлером')!;
    const edited = { ...stored, attachments: stored.attachments!.map((item) => ({ ...item, description: 'новое описание' })), edited: true };
    await control(h.service, 'gateway/push', { frame: { t: 'msg:edit', d: { message: edited } } });
    await row.getByRole('button', { name: 'Показать скрытое изображение' }).waitFor();
    expect(await row.locator('.att-image').count()).toBe(0);
  });
});
