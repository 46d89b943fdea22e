// Voice notes with Chromium's fake microphone: the hold gestures of the record button, the shortest
// note, a sent note; and the page-wide player carrying one media element from its message to the
// mini window and the parking place without restarting it.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, seededSignedIn, useHarness } from './harness';

const h = useHarness(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', '--autoplay-policy=no-user-gesture-required']);
const GENERAL = '912000000000000001';
const NEWS = '912000000000000002';

const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');
const recordButton = () => h.page.getByRole('button', { name: 'Записать голосовое сообщение' });
const session = () => h.page.getByRole('group', { name: 'Голосовое сообщение' });
const voiceMessages = () => h.service.state.chat.channels.get(GENERAL)!.filter((message) => message.attachments?.some((item) => item.voice));

async function openChannel(id = GENERAL) {
  await h.page.goto(`${h.service.origin}/channels/910000000000000001/${id}`);
  await frame().waitFor();
  await h.page.locator('.composer textarea').waitFor();
}

/** A finger on the record button, moved by (dx, dy) once the recording runs. */
async function touch(phase: 'down' | 'move' | 'up', dx = 0, dy = 0) {
  const box = (await recordButton().boundingBox())!;
  await recordButton().evaluate(
    (button, { phase, x, y }) => {
      const type = phase === 'down' ? 'pointerdown' : phase === 'move' ? 'pointermove' : 'pointerup';
      button.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 7, pointerType: 'touch', isPrimary: true, button: 0, clientX: x, clientY: y }));
    },
    { phase, x: box.x + box.width / 2 + dx, y: box.y + box.height / 2 + dy },
  );
}

const recording = () => h.page.locator('.voice-session[data-stage="запись"]').waitFor();

beforeEach(async () => {
  await seededSignedIn(h);
  await control(h.service, 'gateway/config', { sendMode: 'confirm' });
});

describe('recording voice notes', () => {
  it('sliding 91 px left cancels; sliding 71 px up locks hands-free and the note is sent as Ogg', async () => {
    await openChannel();
    await touch('down');
    await recording();
    await touch('move', -91, 0);
    await expect.poll(() => session().count()).toBe(0);
    await h.page.waitForTimeout(500);
    expect(voiceMessages()).toHaveLength(0);

    await touch('down');
    await recording();
    await touch('move', 0, -71);
    const send = session().getByRole('button', { name: 'Отправить голосовое' });
    await send.waitFor();
    await touch('up', 0, -71);
    await h.page.waitForTimeout(1600);
    expect(await session().count()).toBe(1);
    await send.click();
    await expect.poll(() => voiceMessages().length, { timeout: 15_000 }).toBe(1);
    const note = voiceMessages()[0].attachments![0];
    expect(note).toMatchObject({ voice: true, name: 'voice-message.ogg', play: true });
    expect(note.duration).toBeGreaterThanOrEqual(1);
    await h.page.locator('.att-voice').getByRole('button', { name: /^Слушать: Голосовое сообщение, \d+ секунд/ }).waitFor();
  });

  it('a 0.8-second note is not sent and says how to record', async () => {
    await openChannel();
    await recordButton().click();
    await recording();
    await h.page.waitForTimeout(700);
    await session().getByRole('button', { name: 'Отправить голосовое' }).click();
    await h.page.getByText('Удерживайте, чтобы записать, и отпустите, чтобы отправить').waitFor();
    await h.page.waitForTimeout(800);
    expect(voiceMessages()).toHaveLength(0);
  });
});

describe('the voice preview', () => {
  it('an output device that cannot be set is said so', async () => {
    await openChannel();
    await h.page.evaluate(() => localStorage.setItem('quoval_output_device', 'нет-такого-устройства'));
    await recordButton().click();
    await recording();
    await h.page.waitForTimeout(1500);
    await session().getByRole('button', { name: 'Остановить запись и прослушать' }).click();
    await h.page.getByText('Не удалось включить выбранное устройство вывода').waitFor({ timeout: 15_000 });
    await h.page.evaluate(() => localStorage.removeItem('quoval_output_device'));
  });
});

describe('the page-wide player', () => {
  it('a voice note keeps playing in the same element after its channel is left', async () => {
    await openChannel();
    await recordButton().click();
    await recording();
    await h.page.waitForTimeout(4500);
    await session().getByRole('button', { name: 'Отправить голосовое' }).click();
    const card = h.page.locator('.att-voice').last();
    await card.getByRole('button', { name: /^Слушать: / }).click({ timeout: 15_000 });
    const audio = card.locator('audio');
    await audio.waitFor({ state: 'attached' });
    await expect.poll(() => audio.evaluate((element: HTMLAudioElement) => !element.paused && element.currentTime > 0)).toBe(true);
    await audio.evaluate((element) => ((element as HTMLAudioElement & { mark?: string }).mark = 'тот же'));

    await h.page.locator('.channel-list, nav').getByText('новости', { exact: true }).first().click();
    await h.page.waitForURL(new RegExp(NEWS));
    const parked = await h.page.evaluate(() => {
      const element = document.querySelector('audio') as (HTMLAudioElement & { mark?: string }) | null;
      return element ? { mark: element.mark, paused: element.paused, hidden: !!element.closest('[hidden]'), at: element.currentTime } : null;
    });
    expect(parked).toMatchObject({ mark: 'тот же', paused: false, hidden: true });
  });

  it.each([
    ['WebM', ['ogg']],
    ['WAV', ['ogg', 'webm']],
  ])('on an engine without Ogg Opus a voice note plays through the %s rendition', async (kind, unplayable) => {
    await openChannel();
    await recordButton().click();
    await recording();
    await h.page.waitForTimeout(2500);
    await session().getByRole('button', { name: 'Отправить голосовое' }).click();
    const card = h.page.locator('.att-voice').last();
    await card.getByRole('button', { name: /^Слушать: / }).waitFor({ timeout: 15_000 });
    await h.page.evaluate((types) => {
      const own = HTMLMediaElement.prototype.canPlayType;
      HTMLMediaElement.prototype.canPlayType = function (type: string) {
        return types.some((word) => type.includes(word)) ? '' : own.call(this, type);
      };
    }, unplayable);
    const stored: string[] = [];
    h.page.on('request', (request) => void (/\/mf\//.test(request.url()) && stored.push(request.url())));
    await card.getByRole('button', { name: /^Слушать: / }).click();
    const audio = card.locator('audio');
    await expect.poll(() => audio.evaluate((element: HTMLAudioElement) => !element.paused && element.currentTime > 0.2), { timeout: 15_000 }).toBe(true);
    const played = await audio.evaluate(async (element: HTMLAudioElement) => (await (await fetch(element.src)).blob()).type);
    expect({ src: (await audio.getAttribute('src'))!.slice(0, 5), type: played }).toEqual({ src: 'blob:', type: kind === 'WebM' ? 'audio/webm' : 'audio/wav' });
    expect(stored).toHaveLength(1);
  });

  it('a video moves inline → mini window → parked without restarting', async () => {
    await openChannel();
    const bytes = await h.page.evaluate(async () => {
      const canvas = document.createElement('canvas');
      canvas.width = 160;
      canvas.height = 90;
      const context = canvas.getContext('2d')!;
      const recorder = new MediaRecorder(canvas.captureStream(25), { mimeType: 'video/webm;codecs=vp8' });
      const chunks: Blob[] = [];
      recorder.ondataavailable = (event) => chunks.push(event.data);
      let frame = 0;
      const timer = setInterval(() => {
        context.fillStyle = `hsl(${(frame += 9) % 360} 70% 50%)`;
        context.fillRect(0, 0, 160, 90);
      }, 40);
      recorder.start(500);
      await new Promise((resolve) => setTimeout(resolve, 8000));
      await new Promise((resolve) => ((recorder.onstop = resolve), recorder.stop()));
      clearInterval(timer);
      return [...new Uint8Array(await new Blob(chunks).arrayBuffer())];
    });
    await h.page.locator('.composer input[type="file"]').setInputFiles([{ name: 'клип.webm', mimeType: 'video/webm', buffer: Buffer.from(bytes) }]);
    await h.page.locator('.staging-card:not(.staging-tile)').waitFor({ timeout: 15_000 });
    await h.page.locator('.composer textarea').fill('клип');
    await h.page.locator('.composer textarea').press('Enter');

    const card = h.page.locator('.att-video').last();
    await card.getByRole('button', { name: /^Смотреть видео: клип\.webm/ }).click({ timeout: 15_000 });
    const video = () => h.page.locator('video');
    await expect.poll(() => card.locator('video').count()).toBe(1);
    await expect.poll(() => video().evaluate((element: HTMLVideoElement) => !element.paused && element.currentTime > 0.3)).toBe(true);
    const state = () =>
      video().evaluate((element: HTMLVideoElement & { mark?: string }) => ({
        mark: element.mark,
        at: element.currentTime,
        paused: element.paused,
        where: element.closest('.media-window') ? 'window' : element.closest('.att-video') ? 'inline' : element.closest('[hidden]') ? 'park' : 'elsewhere',
      }));
    await video().evaluate((element) => ((element as HTMLVideoElement & { mark?: string }).mark = 'тот же'));
    const inline = await state();
    expect(inline.where).toBe('inline');

    await h.page.locator('.chat-scroll').evaluate((scroller) => (scroller.scrollTop = 0));
    await h.page.getByRole('region', { name: /^Видео в мини-окне: / }).waitFor();
    const windowed = await state();
    expect(windowed).toMatchObject({ mark: 'тот же', paused: false, where: 'window' });
    expect(windowed.at).toBeGreaterThan(inline.at);

    // The now-playing panel has the same switch; this one is the mini window's.
    await h.page.getByRole('region', { name: /^Видео в мини-окне/ }).getByRole('button', { name: 'Скрыть видео, звук оставить' }).click();
    await expect.poll(async () => (await state()).where).toBe('park');
    const parked = await state();
    expect(parked).toMatchObject({ mark: 'тот же', paused: false });
    expect(parked.at).toBeGreaterThanOrEqual(windowed.at);
  });
});
