// "Команды ботов" above the composer of a guild channel while the bot platform is on: opens the
// panel for the person, server and channel on screen; another channel or account closes it.
import { useState } from 'react';
import { botsFeatureEnabled } from '../../../services/session/featureFlags';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import BotCommandsPanel from './BotCommandsPanel';

export function BotCommandsEntry({ channelId, channelName }: { channelId: string; channelName: string }) {
  const accountId = useSession((state) => state.user?.steamId64 ?? '');
  const guildId = store.useApp((state) => state.currentGuildId ?? '');
  const [openFor, setOpenFor] = useState<string | null>(null);
  const place = `${accountId}|${guildId}|${channelId}`;
  if (!botsFeatureEnabled() || !accountId || !guildId) return null;
  if (openFor === place) return <BotCommandsPanel key={place} accountId={accountId} guildId={guildId} channelId={channelId} channelName={channelName} onClose={() => setOpenFor(null)} />;
  return (
    <div className="bcp-entry">
      <button type="button" className="bcp-button" onClick={() => setOpenFor(place)}>
        Команды ботов
      </button>
    </div>
  );
}
