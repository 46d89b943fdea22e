// What the previous person leaves on the device and sign-out takes away. Device preferences (theme,
// appearance) are not listed and stay.
import { clearPersonVolumes, clearVoiceKeys } from '../cache/voiceDeviceStores';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const PER_ACCOUNT_KEYS: Record<string, unknown> = {
  [STORAGE_KEYS.unread]: {},
  [STORAGE_KEYS.mentioned]: {},
  [STORAGE_KEYS.lastread]: {},
  [STORAGE_KEYS.mutes]: {},
  [STORAGE_KEYS.channelGuild]: {},
  [STORAGE_KEYS.drafts]: {},
  [STORAGE_KEYS.outbox]: null,
  [STORAGE_KEYS.dmOrder]: [],
  [STORAGE_KEYS.dmPins]: [],
  [STORAGE_KEYS.guildOrder]: [],
  [STORAGE_KEYS.guildBanners]: {},
  [STORAGE_KEYS.voiceLobbies]: {},
  [STORAGE_KEYS.lastChannel]: [],
  [STORAGE_KEYS.ageOk]: [],
  [STORAGE_KEYS.ageAll]: false,
};

const DEVICE_VOICE_KEYS = [
  STORAGE_KEYS.pttKey, STORAGE_KEYS.inputMode, STORAGE_KEYS.muteKey, STORAGE_KEYS.deafenKey, STORAGE_KEYS.micBoost,
  STORAGE_KEYS.outputVolume, STORAGE_KEYS.gateThreshold, STORAGE_KEYS.inputProfileCustom, STORAGE_KEYS.audioGate,
  STORAGE_KEYS.agcDefaultOn, STORAGE_KEYS.hideSelfview, STORAGE_KEYS.hideNonvideo, STORAGE_KEYS.callSpeaker,
  STORAGE_KEYS.camFacing, STORAGE_KEYS.camBackground, STORAGE_KEYS.screenQuality, STORAGE_KEYS.echoPaths,
];

const OTHER_KEYS = [STORAGE_KEYS.emojiRecent, STORAGE_KEYS.emojiFav, STORAGE_KEYS.gameIcons, STORAGE_KEYS.gameIconUrls];
const OTHER_PREFIXES = [STORAGE_KEYS.catCollapsedPrefix, STORAGE_KEYS.hideMutedPrefix, STORAGE_KEYS.friendRequestsSeenPrefix, STORAGE_KEYS.searchHistoryPrefix];

export const BOT_INTENTS_DATABASE = 'quoval-bot-intents-v1';
export const SHELL_DATABASE = 'quoval-shell';

function guarded(step: () => void): void {
  try {
    step();
  } catch {
    // A storage that refuses one step must not stop the rest of the wipe.
  }
}

export function deleteDatabase(name: string): Promise<void> {
  return new Promise((resolve) => {
    try {
      if (typeof indexedDB === 'undefined') return resolve();
      const request = indexedDB.deleteDatabase(name);
      request.onsuccess = () => resolve();
      request.onerror = () => resolve();
      request.onblocked = () => resolve();
    } catch {
      resolve();
    }
  });
}

export async function wipeLocalData(): Promise<void> {
  await deleteDatabase(BOT_INTENTS_DATABASE);
  for (const [key, value] of Object.entries(PER_ACCOUNT_KEYS)) {
    guarded(() => localStorage.setItem(key, JSON.stringify(value)));
  }
  for (const key of DEVICE_VOICE_KEYS) guarded(() => localStorage.removeItem(key));
  clearVoiceKeys();
  clearPersonVolumes();
  guarded(() => sessionStorage.removeItem(STORAGE_KEYS.callRecord));
  for (const key of OTHER_KEYS) guarded(() => localStorage.removeItem(key));
  guarded(() => {
    const doomed: string[] = [];
    for (let i = 0; i < localStorage.length; i += 1) {
      const key = localStorage.key(i);
      if (key !== null && OTHER_PREFIXES.some((prefix) => key.startsWith(prefix))) doomed.push(key);
    }
    for (const key of doomed) localStorage.removeItem(key);
  });
  guarded(() => {
    const raw = localStorage.getItem(STORAGE_KEYS.gameActivity);
    if (raw === null) return;
    let enabled: unknown;
    try {
      enabled = (JSON.parse(raw) as { enabled?: unknown } | null)?.enabled;
    } catch {
      enabled = undefined;
    }
    if (typeof enabled === 'boolean') localStorage.setItem(STORAGE_KEYS.gameActivity, JSON.stringify({ enabled }));
    else localStorage.removeItem(STORAGE_KEYS.gameActivity);
  });
}
