// The first steps the open server offers in its open channel: only in the server's first text
// channel, and only while the list is shown at all.
import { useMemo } from 'react';
import { ownPermissions } from '../../shared/rank';
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import { shownFirstSteps, type FirstStep } from './firstSteps';

export interface FirstStepsHere {
  guildId: string;
  guildName: string;
  channelId: string;
  steps: FirstStep[];
}

export function useFirstSteps(): FirstStepsHere | null {
  const guild = store.useApp((state) => (state.view === 'guild' ? state.guild : null));
  const channelId = store.useApp((state) => state.currentChannelId);
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const hidden = useSession((state) => (state.user?.settings as Record<string, unknown> | undefined)?.hiddenChecklists);
  return useMemo(() => {
    if (!guild || !channelId || store.firstReadable(guild) !== channelId) return null;
    const steps = shownFirstSteps(guild, ownPermissions(guild, me), hidden);
    return steps ? { guildId: guild.id, guildName: guild.name, channelId, steps } : null;
  }, [guild, channelId, me, hidden]);
}
