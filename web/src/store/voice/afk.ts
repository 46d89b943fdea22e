// The idle-channel rule of the call's server: a user who stays silent in a call long enough is
// moved, muted, to the server's AFK channel, and can go back from there.
import { app } from '../core/useApp';
import { join } from './join';
import { toggleMute } from './microphone';
import type { AfkRule, VoiceFields } from './state';
import { setVoice, subscribeVoice, voice } from './voiceCell';

const CHECK_EVERY_MS = 30_000;
const DEFAULT_SECS = 300;
const MIN_SECS = 60;
const MAX_SECS = 3600;

export function setAfkRule(rule: AfkRule | null): void {
  const now = voice().afk;
  if (now === rule || (now && rule && now.channelId === rule.channelId && now.timeoutSecs === rule.timeoutSecs)) return;
  setVoice({ afk: rule });
}

export const afkAfterMs = (rule: AfkRule): number => Math.min(MAX_SECS, Math.max(MIN_SECS, rule.timeoutSecs ?? DEFAULT_SECS)) * 1000;

let lastSpeech = 0;

const channelName = (channelId: string) => app().guild?.channels.find((channel) => channel.id === channelId)?.name ?? app().voiceNames[channelId] ?? '';

export function прибылВAfk(from: { channelId: string; channelName: string | null }): void {
  if (!voice().selfMuted) toggleMute();
  setVoice({ унесенИз: from });
}

export async function вернутьсяИзAfk(): Promise<void> {
  const from = voice().унесенИз;
  if (!from) return;
  await join(from.channelId, from.channelName ?? channelName(from.channelId), 'channel', undefined, { безВопроса: true });
  const now = voice();
  if (now.connected && now.channelId === from.channelId && now.selfMuted) toggleMute();
}

function check(): void {
  const now = voice();
  const rule = now.afk;
  if (!now.connected || !rule || !now.channelId || now.kind !== 'channel') return;
  if (now.channelId === rule.channelId || now.screenSharing || now.selfMuted) return;
  if (Date.now() - Math.max(lastSpeech, now.joinedAt) < afkAfterMs(rule)) return;
  const from = { channelId: now.channelId, channelName: now.channelName };
  void join(rule.channelId, channelName(rule.channelId), 'channel', undefined, { безВопроса: true, безВида: true }).then(() => {
    const after = voice();
    if (after.connected && after.channelId === rule.channelId) прибылВAfk(from);
  });
}

const speaksNow = (state: VoiceFields) => state.participants.some((person) => person.isLocal && person.speaking);

/** Follows the user's speech and runs the check every 30 s while a call has a rule. */
export function followAfk(): () => void {
  let timer: ReturnType<typeof setInterval> | null = null;
  const update = (state: VoiceFields) => {
    if (speaksNow(state)) lastSpeech = Date.now();
    const wanted = state.connected && state.afk !== null;
    if (wanted && timer === null) timer = setInterval(check, CHECK_EVERY_MS);
    if (!wanted && timer !== null) {
      clearInterval(timer);
      timer = null;
    }
  };
  const stop = subscribeVoice(update);
  update(voice());
  return () => {
    stop();
    if (timer !== null) clearInterval(timer);
  };
}
