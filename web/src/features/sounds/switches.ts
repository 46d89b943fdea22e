// The user's sound switches in local storage. A value that cannot be read, or one this page did not
// write, counts as the default.
import type { SoundCategory, SoundEvent, SoundName } from './catalogue';
import { EVENT_SOUNDS } from './catalogue';

const ALL_KEY = 'quoval_sfx';
const BUS_KEY = 'quoval_sfx_bus';
const EVENT_PREFIX = 'quoval_sfx_ev_';
const CATEGORIES: Record<SoundCategory, { key: string; byDefault: boolean }> = {
  сообщение: { key: 'quoval_sfx_msg', byDefault: true },
  'сообщение-в-открытом': { key: 'quoval_sfx_msg_open', byDefault: false },
  звонок: { key: 'quoval_sfx_call', byDefault: true },
};

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string | null): void {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch {
    // Storage refused: the switch holds for this page only through what it reads next time.
  }
}

export const soundsEnabled = (): boolean => read(ALL_KEY) !== '0';

export function setSoundsEnabled(on: boolean): void {
  write(ALL_KEY, on ? '1' : '0');
}

/** "0" lets sounds and announcements past the limiters. */
export const limiterBypassed = (): boolean => read(BUS_KEY) === '0';

export function categoryEnabled(category: SoundCategory): boolean {
  const { key, byDefault } = CATEGORIES[category];
  const value = read(key);
  return value === '1' ? true : value === '0' ? false : byDefault;
}

export function setCategoryEnabled(category: SoundCategory, on: boolean): void {
  write(CATEGORIES[category].key, on ? '1' : '0');
}

let disabled: Set<SoundName> | null = null;

function disabledSounds(): Set<SoundName> {
  disabled ??= new Set(Object.values(EVENT_SOUNDS).filter((sound) => read(`${EVENT_PREFIX}${sound}`) === '0'));
  return disabled;
}

export const soundSwitchedOn = (sound: SoundName): boolean => !disabledSounds().has(sound);

export const eventEnabled = (event: SoundEvent): boolean => soundSwitchedOn(EVENT_SOUNDS[event]);

export function setEventEnabled(event: SoundEvent, on: boolean): void {
  const sound = EVENT_SOUNDS[event];
  write(`${EVENT_PREFIX}${sound}`, on ? null : '0');
  if (on) disabledSounds().delete(sound);
  else disabledSounds().add(sound);
}

/** Another tab changed an event switch (or cleared storage): read the set again. */
export function watchOtherTabsSwitches(): () => void {
  const onStorage = (event: StorageEvent) => {
    if (event.key === null || event.key.startsWith(EVENT_PREFIX)) disabled = null;
  };
  window.addEventListener('storage', onStorage);
  return () => window.removeEventListener('storage', onStorage);
}
