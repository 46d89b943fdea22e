// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { OVERLAY_SCENES, overlayDisplay } from './overlayDisplay';
import { normaliseOverlaySettings, OVERLAY_DEFAULTS, OVERLAY_SETTINGS_KEY, saveOverlaySettings, useOverlaySettings } from './overlaySettings';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('overlay settings', () => {
  it.each([
    ['a stored maxRows of 40', { maxRows: 40 }, { maxRows: 16 }],
    ['a fractional maxRows', { maxRows: 4.6 }, { maxRows: 5 }],
    ['an opacity of 0.1', { opacity: 0.1 }, { opacity: 0.4 }],
    ['an endless opacity', { opacity: Infinity }, { opacity: 0.78 }],
    ['an unknown corner', { voiceCorner: 'xx' }, { voiceCorner: 'lm' }],
    ['a text for a boolean', { enabled: 'no', onlySpeaking: 0 }, { enabled: true, onlySpeaking: true }],
    ['messages other than "off"', { messages: 'OFF' }, { messages: 'dm' }],
    ['quiet other than true', { quiet: 'true' }, { quiet: false }],
  ])('%s reads as the allowed value', (_name, stored, expected) => {
    expect(normaliseOverlaySettings(stored)).toEqual({ ...OVERLAY_DEFAULTS, ...expected });
  });

  it.each([null, 'text', [1, 2], 7])('%j gives the defaults', (stored) => {
    expect(normaliseOverlaySettings(stored)).toEqual(OVERLAY_DEFAULTS);
  });

  it('saves the normalised value and reports a storage that would not keep it', () => {
    expect(saveOverlaySettings({ ...OVERLAY_DEFAULTS, maxRows: 99 })).toBe(true);
    expect(JSON.parse(localStorage.getItem(OVERLAY_SETTINGS_KEY) ?? '{}').maxRows).toBe(16);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    expect(saveOverlaySettings({ ...OVERLAY_DEFAULTS, quiet: true })).toBe(false);
    expect(useOverlaySettings.getState().quiet).toBe(true);
  });
});

describe('the overlay display', () => {
  it('shows no message cards with "Только звонки" but still the call', () => {
    const callsOnly = { ...OVERLAY_DEFAULTS, messages: 'off' as const };
    expect(overlayDisplay(callsOnly, OVERLAY_SCENES.messages, 'dark').cards).toEqual([]);
    expect(overlayDisplay(callsOnly, OVERLAY_SCENES.call, 'dark').cards.map((card) => card.kind)).toEqual(['call']);
  });

  it('puts speakers first, cuts the list to maxRows and counts the rest', () => {
    const scene = { members: [{ id: 'a', name: 'A', speaking: false }, { id: 'b', name: 'B', speaking: true }, { id: 'c', name: 'C', speaking: false }, { id: 'd', name: 'D', speaking: false }], cards: [] };
    const list = overlayDisplay({ ...OVERLAY_DEFAULTS, onlySpeaking: false, maxRows: 3, voiceCorner: 'tr', islandAt: 'bl' }, scene, 'light');
    expect(list.rows.map((row) => row.id)).toEqual(['b', 'a', 'c']);
    expect(list.hiddenRows).toBe(1);
    expect(list.voiceCorner).toBe('tr');
    const capsule = overlayDisplay({ ...OVERLAY_DEFAULTS, islandAt: 'bl' }, scene, 'light');
    expect(capsule.rows.map((row) => row.id)).toEqual(['b']);
    expect(capsule.voiceCorner).toBe('bl');
  });
});
