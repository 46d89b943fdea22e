// The rows of the forwarding window, built from the store's conversations and friends and the
// servers' channels. The order is taken once the channels are in or have failed, so rows do not
// move while the user picks.
import { useMemo, useState } from 'react';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { forwardOptions, type ForwardOption, type ForwardTargets } from './forwardTargets';
import type { TargetsLoad } from './useForwardTargets';

export function useForwardOptions(source: { channelId: string } | null, load: TargetsLoad): { options: ForwardOption[]; sourceNsfw: boolean } {
  const dms = store.useApp((state) => state.dms);
  const friends = store.useApp((state) => state.friends);
  const guild = store.useApp((state) => state.guild);
  const me = useSession((state) => state.user?.steamId64);
  const targets = load.state === 'ready' ? load.targets : null;
  const sourceChannelId = source?.channelId ?? '';
  const profile = source === null;
  const sourceNsfw =
    !profile &&
    (targets?.channels.find((channel) => channel.id === sourceChannelId)?.nsfw === true || guild?.channels.find((channel) => channel.id === sourceChannelId)?.nsfw === true);
  const [frozen, setFrozen] = useState<{ after: ForwardTargets | 'failed'; options: ForwardOption[] } | null>(null);
  const built = useMemo(() => {
    const people = friends
      .map((raw) => raw as { steamId64?: unknown; id?: unknown; name?: unknown; username?: unknown; avatar?: unknown })
      .map((raw) => ({
        id: String(raw.steamId64 ?? raw.id ?? ''),
        name: String(raw.name ?? ''),
        handle: typeof raw.username === 'string' ? `@${raw.username}` : '',
        avatar: typeof raw.avatar === 'string' ? raw.avatar : null,
      }))
      .filter((friend) => friend.id && friend.name);
    const conversations = dms.map((dm) => {
      const others = dm.members.filter((member) => member.steamId64 !== me);
      const label = dm.name || others.map((member) => member.nickname || member.name).join(', ') || 'Переписка';
      const other = others[0];
      // A person's handle when known, else their account name where the label shows another.
      const handle = people.find((friend) => friend.id === other?.steamId64)?.handle || (other && other.name !== label ? other.name : '');
      return {
        id: dm.id,
        type: dm.type,
        label,
        memberCount: dm.members.length,
        handle,
        otherId: dm.type === 'dm' ? (other?.steamId64 ?? null) : null,
        avatar: dm.type === 'group' ? dm.icon : (other?.avatar ?? null),
        freshness: dm.lastMessage?.createdAt ?? dm.createdAt ?? '',
      };
    });
    return forwardOptions({ sourceChannelId, sourceNsfw, currentGuildId: guild?.id ?? null, conversations, friends: people, targets, profile });
  }, [dms, friends, guild?.id, me, sourceChannelId, sourceNsfw, targets, profile]);
  // Frozen once the channels are in or have failed; channels that arrive on a retry join once more.
  const settled = targets ?? (load.state === 'failed' ? 'failed' : null);
  if (settled && frozen?.after !== settled) setFrozen({ after: settled, options: built });
  return { options: frozen?.options ?? built, sourceNsfw };
}
