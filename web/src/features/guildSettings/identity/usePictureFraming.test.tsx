import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createProfileEditor } from './profileEditor';
import { usePictureFraming } from './usePictureFraming';

const chat = vi.hoisted(() => ({ signedIn: true, size: [1920, 1080] as [number, number] | null, animated: false, prepare: vi.fn() }));
vi.mock('../../../services/session/useSession', () => ({ captureSessionOwner: () => () => chat.signedIn }));
vi.mock('../../chat', () => ({
  GUILD_BANNER_GUIDES: [],
  headerBytes: async () => new TextEncoder().encode('RIFF\0\0\0\0WEBPVP8X'),
  isAnimated: () => chat.animated,
  readImageSize: async () => chat.size,
  pictureCodec: () => ({}),
  prepareImage: chat.prepare,
  isGif: () => false,
  isJpeg: () => false,
  isPng: () => false,
  isWebp: (head: Uint8Array) => new TextDecoder().decode(head.subarray(0, 4)) === 'RIFF',
}));

const webp = () => new File([new Uint8Array(64)], 'banner.webp', { type: 'image/webp' });
const prepared = (width: number, height: number) => ({ poster: webp(), original: webp(), animated: chat.animated, apng: false, width, height });
const hook = (level = 'буст 2') => renderHook(() => usePictureFraming(createProfileEditor('g1', vi.fn(), () => true, () => level), level));
const settle = () => act(async () => void (await new Promise((done) => setTimeout(done, 0))));

beforeEach(() => {
  chat.size = [1920, 1080];
  chat.animated = false;
  chat.signedIn = true;
  chat.prepare.mockReset();
});

describe('a picture prepared for framing', () => {
  it('is cancelled while it is prepared: the page says so and the late result opens no cropper', async () => {
    let finish: (value: unknown) => void = () => undefined;
    chat.prepare.mockReturnValue(new Promise((done) => (finish = done)));
    const { result } = hook();
    act(() => result.current.choose('banner', webp()));
    await settle();
    expect(result.current.preparing).toBe('banner');
    act(() => result.current.choose('banner', webp()));
    expect(result.current.message).toBe('Предыдущее изображение ещё обрабатывается. Подождите перед следующей подготовкой.');
    act(() => result.current.cancel());
    expect(result.current).toMatchObject({ preparing: null, working: false, message: 'Подготовка отменена. Дождитесь завершения обработки.' });
    await act(async () => finish(prepared(1920, 1080)));
    expect(result.current).toMatchObject({ working: false, cropper: null });
  });

  it.each([
    ['a decoded size other than the header’s', [1920, 1080], prepared(1280, 720), 'Не удалось подготовить изображение. Выберите его заново.'],
    ['a picture below the banner’s size', [900, 506], prepared(900, 506), 'Картинка 900×506 — мала. Баннер — от 960×540.'],
    ['a header with no size', null, null, 'Не удалось прочитать картинку: файл повреждён или это не PNG, JPEG, WebP или GIF.'],
  ] as const)('%s is refused before framing', async (_case, size, outcome, text) => {
    chat.size = size === null ? null : [size[0], size[1]];
    chat.prepare.mockResolvedValue(outcome);
    const { result } = hook();
    act(() => result.current.choose('banner', webp()));
    await settle();
    expect(result.current).toMatchObject({ message: text, working: false, cropper: null });
  });

  it('a preparation that ends under another session says nothing and leaves the page free', async () => {
    chat.prepare.mockImplementation(async () => {
      chat.signedIn = false;
      return prepared(1920, 1080);
    });
    const { result } = hook();
    act(() => result.current.choose('banner', webp()));
    await settle();
    expect(result.current).toMatchObject({ preparing: null, working: false, message: null, cropper: null });
  });

  it('a moving banner below the level that animates is judged as a still; at that level by the animation’s size', async () => {
    chat.animated = true;
    chat.size = [640, 360];
    chat.prepare.mockResolvedValue(prepared(640, 360));
    const below = hook('буст 2');
    act(() => below.result.current.choose('banner', webp()));
    await settle();
    expect(below.result.current.message).toBe('Картинка 640×360 — мала. Баннер — от 960×540.');
    const at = hook('буст 3');
    act(() => at.result.current.choose('banner', webp()));
    await settle();
    expect(at.result.current).toMatchObject({ message: null, working: true });
  });
});
