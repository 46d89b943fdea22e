// What the previous person leaves on the device and sign-out takes away. Device preferences (theme,
// appearance) are not listed and stay.
import { clearPersonVolumes, clearVoiceKeys } from '../cache/voiceDeviceStores';

const PER_ACCOUNT_KEYS: Record<string, unknown> = {
  quoval_unread: {},
  quoval_mentioned: {},
  quoval_lastread: {},
  quoval_mutes: {},
  quoval_channel_guild: {},
  quoval_drafts: {},
  quoval_outbox: null,
  quoval_dm_order: [],
  quoval_dm_pins: [],
  quoval_guild_order: [],
  quoval_guild_banners: {},
  quoval_voice_lobbies: {},
  quoval_last_channel: [],
  quoval_age_ok: [],
  quoval_age_all: false,
};

const DEVICE_VOICE_KEYS = [
  'quoval_ptt_key', 'quoval_input_mode', 'quoval_mute_key', 'quoval_deafen_key', 'quoval_mic_boost',
  'quoval_output_volume', 'quoval_gate_threshold', 'quoval_input_profile_custom', 'quoval_audio_gate',
  'quoval_agc_default_on', 'quoval_hide_selfview', 'quoval_hide_nonvideo', 'quoval_call_speaker',
  'quoval_cam_facing', 'quoval_cam_bg', 'quoval_screen_quality', 'quoval_echo_paths',
];

const OTHER_KEYS = ['quoval.emoji.recent', 'quoval.emoji.fav', 'quoval_game_icons', 'quoval_game_icon_urls'];
const OTHER_PREFIXES = ['quoval_cat_collapsed_', 'quoval_hide_muted_', 'quoval_friend_requests_seen:', 'quoval.search.history.'];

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
  guarded(() => sessionStorage.removeItem('quoval_voice'));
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
    const raw = localStorage.getItem('quoval_game_activity');
    if (raw === null) return;
    let enabled: unknown;
    try {
      enabled = (JSON.parse(raw) as { enabled?: unknown } | null)?.enabled;
    } catch {
      enabled = undefined;
    }
    if (typeof enabled === 'boolean') localStorage.setItem('quoval_game_activity', JSON.stringify({ enabled }));
    else localStorage.removeItem('quoval_game_activity');
  });
}
