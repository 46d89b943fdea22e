// Cards of channels outside the open guild, for links and forwarded sources: one attempt per
// channel, at most 300 kept; a transient failure forgets the attempt so a later look can retry.
import { запрос } from '../../services/api/apiClient';
import { captureSessionOwner } from '../../services/session/useSession';
import { channelCardSchema, type ChannelCard } from '../../shared/wire/guildReads';
import { app } from '../core/useApp';
import { setGuilds } from './setGuilds';
import { createSessionEpoch } from '../core/sessionEpoch';

const LIMIT = 300;
const CHANNEL_ID = /^[A-Za-z0-9_-]{1,64}$/;

const attempts = new Set<string>();
const epoch = createSessionEpoch();

function keep(channelId: string, card: ChannelCard | null): void {
  setGuilds((state) => {
    const каналыЧужие = { ...state.каналыЧужие, [channelId]: card };
    for (const id of Object.keys(каналыЧужие)) if (!attempts.has(id)) delete каналыЧужие[id];
    return { каналыЧужие };
  });
}

export async function узнатьКанал(channelId: string): Promise<void> {
  if (!CHANNEL_ID.test(channelId) || attempts.has(channelId)) return;
  if (app().guild?.channels.some((channel) => channel.id === channelId)) return;
  attempts.add(channelId);
  if (attempts.size > LIMIT) attempts.delete(attempts.values().next().value as string);
  const owner = captureSessionOwner();
  const current = epoch.capture();
  const outcome = await запрос(`/api/channels/${channelId}/card`);
  if (!owner() || !current() || !attempts.has(channelId)) return;
  if (outcome.status === 0 || outcome.status === 429 || outcome.status >= 500) {
    attempts.delete(channelId);
    return;
  }
  const parsed = outcome.ok ? channelCardSchema.safeParse(await outcome.json()) : null;
  if (!owner() || !current()) return;
  keep(channelId, parsed?.success && parsed.data.id === channelId ? parsed.data : null);
}

export function resetChannelCards(): void {
  epoch.advance();
  attempts.clear();
}
