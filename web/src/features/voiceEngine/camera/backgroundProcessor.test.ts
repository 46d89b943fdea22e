import { describe, expect, it, vi } from 'vitest';
import { BackgroundProcessor, type MaskHost, type MaskOptions } from './backgroundProcessor';
import { missingPicture } from './backgroundTexts';

const track = (name: string) => ({ name, enabled: true, readyState: 'live', muted: false }) as unknown as MediaStreamTrack;

interface Bench {
  processor: BackgroundProcessor;
  raw: MediaStreamTrack;
  processed: MediaStreamTrack;
  onSender: (MediaStreamTrack | null)[];
  said: string[];
  stops: number;
  host: MaskHost & { options: MaskOptions[]; simplified: number; finishInstall(): void; failNext: Error | null };
  ownPictures: Set<string>;
}

/** A camera whose sender records what reached it, and a mask host that installs when told to. */
function bench(): Bench {
  const raw = track('raw');
  const processed = track('processed');
  const onSender: (MediaStreamTrack | null)[] = [];
  const sender = { replaceTrack: async (next: MediaStreamTrack | null) => void onSender.push(next) };
  const said: string[] = [];
  const ownPictures = new Set(['mine']);
  let installing: (() => void) | null = null;
  let installed = false;
  const host: Bench['host'] = {
    options: [],
    simplified: 0,
    failNext: null,
    finishInstall: () => installing?.(),
    install: (_track, options) =>
      new Promise((done, fail) => {
        host.options.push(options);
        installing = () => {
          if (host.failNext) return fail(host.failNext);
          installed = true;
          // The media room's client puts the processed track on the sender as it installs.
          void sender.replaceTrack(processed).then(() => done(processed));
        };
      }),
    async switchTo(options) {
      if (host.failNext) throw host.failNext;
      host.options.push(options);
    },
    simplify: () => void (host.simplified += 1),
    async remove() {
      installed = false;
    },
    installed: () => installed,
    owns: (candidate) => candidate === processed,
  };
  const b: Bench = {
    raw,
    processed,
    onSender,
    said,
    stops: 0,
    host,
    ownPictures,
    processor: new BackgroundProcessor(
      host,
      async (choice) => {
        if (choice.вид === 'свой' && !ownPictures.has(choice.id)) throw missingPicture();
        return { imagePath: `/bg/${choice.id}` };
      },
      {
        simplified: () => void said.push('simplified'),
        failed: (text) => void said.push(text),
        stopCamera: async () => void (b.stops += 1),
      },
    ),
  };
  b.processor.bind(raw, sender);
  return b;
}

const flush = () => new Promise((done) => setTimeout(done, 0));

describe('the background processor', () => {
  it('keeps the raw camera dark and off the sender until the mask runs', async () => {
    const b = bench();
    const applying = b.processor.apply({ вид: 'размытие', сила: 'лёгкое' });
    await flush();
    expect(b.raw.enabled).toBe(false);
    // The room's client restarting the camera meanwhile tries to put the raw track back.
    const sender = (b.processor as unknown as { camera: { sender: { replaceTrack(t: MediaStreamTrack | null): Promise<void> } } }).camera.sender;
    await sender.replaceTrack(b.raw);
    b.host.finishInstall();
    await applying;
    expect(b.onSender).toEqual([null, b.processed, b.processed]);
    expect(b.raw.enabled).toBe(true);
    expect(b.host.options).toEqual([{ mode: 'background-blur', blurRadius: 12, quality: 'precise' }]);
  });

  it('a newer choice completes the older one silently and only the newest is applied', async () => {
    const b = bench();
    const first = b.processor.apply({ вид: 'фото', id: 'beach' });
    const second = b.processor.apply({ вид: 'размытие' });
    await flush();
    b.host.finishInstall();
    await Promise.all([first, second]);
    expect(b.processor.choice()).toEqual({ вид: 'размытие' });
    expect(b.said).toEqual([]);
  });

  it('a failure while switching from blur to a photo keeps the blur and says so', async () => {
    const b = bench();
    const blur = b.processor.apply({ вид: 'размытие' });
    await flush();
    b.host.finishInstall();
    await blur;
    b.host.failNext = new Error('webgl context lost');
    await b.processor.apply({ вид: 'фото', id: 'office' });
    expect(b.processor.choice()).toEqual({ вид: 'размытие' });
    expect(b.stops).toBe(0);
    expect(b.said).toEqual(['Видеокарта не дала обработать фон. Прежний фон продолжает работать — комната видит вас с ним, как и раньше. Выберите другой фон или «Нет» в настройках камеры.']);
  });

  it('a first background that fails stops the camera rather than show the room', async () => {
    const b = bench();
    b.host.failNext = Object.assign(new Error('Camera mask stalled'), { name: 'CameraMaskStalledError' });
    const applying = b.processor.apply({ вид: 'набор', id: 'ореол' });
    await flush();
    b.host.finishInstall();
    await applying;
    expect(b.stops).toBe(1);
    expect(b.said).toEqual(['Компьютер не успевает обрабатывать фон: кадр не вернулся за 3 с, поэтому камера выключена — иначе все увидели бы вашу комнату. Выбор фона сохранён. Чтобы включить камеру без фона, выберите «Нет» в настройках камеры.']);
  });

  it('pressure at "precise" lowers to "light"; at "light" it stops the camera', async () => {
    const b = bench();
    const blur = b.processor.apply({ вид: 'размытие' });
    await flush();
    b.host.finishInstall();
    await blur;
    const heavyFor = (from: number) => {
      for (let t = from; t <= from + 3100; t += 100) b.processor.frameProcessed(80, t);
    };
    heavyFor(0);
    expect([b.processor.quality, b.host.simplified, b.said]).toEqual(['light', 1, ['simplified']]);
    heavyFor(10_000);
    await flush();
    expect(b.stops).toBe(1);
    expect(b.said.at(-1)).toBe('Камера остановлена, чтобы не рвать звук. Выбор фона сохранён. Выберите фон полегче и попробуйте ещё раз.');
    expect(b.processor.choice()).toEqual({ вид: 'нет' });
  });

  it('light frames under the limits are no pressure', async () => {
    const b = bench();
    const blur = b.processor.apply({ вид: 'размытие' });
    await flush();
    b.host.finishInstall();
    await blur;
    for (let t = 0; t <= 10_000; t += 33) b.processor.frameProcessed(12, t);
    expect([b.processor.quality, b.stops]).toEqual(['precise', 0]);
  });

  it('a running mask that stalls takes the camera down with the stall named', async () => {
    const b = bench();
    const blur = b.processor.apply({ вид: 'размытие' });
    await flush();
    b.host.finishInstall();
    await blur;
    await b.processor.maskFailed(Object.assign(new Error('Camera mask stalled'), { name: 'CameraMaskStalledError' }));
    expect(b.stops).toBe(1);
    expect(b.said).toEqual(['Компьютер не успевает обрабатывать фон: кадр не вернулся за 3 с, поэтому камера выключена — иначе все увидели бы вашу комнату. Выбор фона сохранён. Чтобы включить камеру без фона, выберите «Нет» в настройках камеры.']);
    expect(b.processor.choice()).toEqual({ вид: 'нет' });
  });

  it('an own background deleted in another tab stops the camera', async () => {
    const b = bench();
    const own = b.processor.apply({ вид: 'свой', id: 'mine' });
    await flush();
    b.host.finishInstall();
    await own;
    await b.processor.recheckOwn();
    expect(b.stops).toBe(0);
    b.ownPictures.delete('mine');
    await b.processor.recheckOwn();
    expect(b.stops).toBe(1);
    expect(b.said).toEqual(['Свой фон удалён с устройства. Выберите другой фон или «Нет». Камера остановлена, чтобы не показать комнату.']);
  });
});

describe('turning the background off', () => {
  it('removes the mask and gives the sender back', async () => {
    const b = bench();
    const remove = vi.spyOn(b.host, 'remove');
    await b.processor.apply({ вид: 'нет' });
    expect(remove).toHaveBeenCalledOnce();
    expect(b.raw.enabled).toBe(true);
  });
});
