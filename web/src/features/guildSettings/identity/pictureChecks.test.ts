import { describe, expect, it } from 'vitest';
import { choiceRefusal, frameOf, headerLies, sizeRefusal, type ReceiptKind } from './pictureChecks';

const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const GIF = new TextEncoder().encode('GIF89a');
const WEBP = new TextEncoder().encode('RIFF\0\0\0\0WEBPVP8X');

describe('a picture for the server profile', () => {
  it.each([
    ['banner', 'image/gif', 1024, null],
    ['banner', 'image/bmp', 1024, 'Выберите PNG, JPEG, WebP или GIF до 10 МБ, не меньше 960×540.'],
    ['banner', 'image/png', 10 * 1024 * 1024 + 1, 'Выберите PNG, JPEG, WebP или GIF до 10 МБ, не меньше 960×540.'],
    ['inviteSplash', 'image/webp', 1024, 'Выберите PNG или JPEG до 10 МБ, не меньше 1920×1080.'],
    ['inviteSplash', 'image/jpeg', 10 * 1024 * 1024, null],
  ] as const)('%s of type %s and %i bytes: %j', (kind, type, bytes, text) => {
    expect(choiceRefusal(kind, { size: bytes, type } as Blob)).toBe(text);
  });

  it.each([
    ['banner', [960, 540], null],
    ['banner', [959, 540], 'Картинка 959×540 — мала. Баннер — от 960×540.'],
    ['inviteSplash', [1920, 1079], 'Картинка 1920×1079 — мала. Фон приглашения — от 1920×1080.'],
    ['animatedBanner', [320, 180], null],
    ['animatedBanner', [300, 180], 'Картинка 300×180 — мала. Живой баннер — от 320×180.'],
    ['banner', [5000, 3201], 'Картинка 5000×3201 — больше 16 Мп. Уменьшите её и выберите снова.'],
    ['banner', null, 'Не удалось прочитать картинку: файл повреждён или это не PNG, JPEG, WebP или GIF.'],
    ['inviteSplash', null, 'Не удалось прочитать картинку: файл повреждён или это не PNG и не JPEG.'],
  ] as const)('%s at %j: %j', (kind, size, text) => {
    expect(sizeRefusal(kind as ReceiptKind, size)).toBe(text);
  });

  it.each([
    ['banner', 'image/webp', WEBP, false],
    ['banner', 'image/webp', GIF, true],
    ['banner', 'image/gif', new Uint8Array(16), true],
    ['inviteSplash', 'image/png', PNG, false],
    ['inviteSplash', 'image/gif', GIF, true],
  ] as const)('%s claimed %s: the header lies %s', (kind, claimed, head, lies) => {
    expect(headerLies(kind, claimed, head)).toBe(lies);
  });

  it('cuts an animation by its crop in millionths', () => {
    expect(frameOf({ x: 0, y: 0.125, w: 1, h: 0.75 })).toBe('0,125000,1000000,750000');
    expect(frameOf({ x: 1 / 3, y: 0.0000004, w: 0.5, h: 0.28125 })).toBe('333333,0,500000,281250');
  });
});
