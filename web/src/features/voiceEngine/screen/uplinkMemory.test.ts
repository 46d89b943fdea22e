// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { newClaim, заявитьПолосу } from './bandwidthClaim';
import { rememberedUplink, запомнитьКанал } from './uplinkMemory';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('uplink memory', () => {
  it.each([
    ['200', '1000', null],
    ['280', '1000', 280_000],
    ['280', '0', null],
    ['280', '999999', null],
    ['junk', '1000', null],
  ])('%s kbit/s stored at %s reads as %s', (kbit, at, bits) => {
    localStorage.setItem('quoval.uplink.kbit', kbit);
    localStorage.setItem('quoval.uplink.at', at);
    expect(rememberedUplink(5000)).toBe(bits);
  });

  it('keeps a narrow share below the wide threshold', () => {
    запомнитьКанал(8_000_000, true, 10);
    expect(rememberedUplink(20)).toBe(2_999_000);
    запомнитьКанал(8_000_000, false, 10);
    expect(rememberedUplink(20)).toBe(8_000_000);
  });
});

describe('start-bitrate claim', () => {
  it('refuses an empty claim, keeps the share\'s from the camera and skips one a fresh measurement covers', () => {
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    const claim = newClaim();
    expect(заявитьПолосу(claim, 'показ', 0, 0)).toBe('ноль');
    expect(заявитьПолосу(claim, 'показ', 2500, 0)).toBe('поставлена');
    expect(заявитьПолосу(claim, 'камера', 900, 0)).toBe('занято показом');
    claim.замерОтдачи = { бит: 5_000_000, когда: 0 };
    expect(заявитьПолосу(claim, 'показ', 3000, 6000)).toBe('не ниже оценки');
    expect(заявитьПолосу(claim, 'показ', 3000, 6001)).toBe('поставлена');
  });
});
