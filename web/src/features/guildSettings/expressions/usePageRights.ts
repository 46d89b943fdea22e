// The signed-in member's id and expression rights in the open server, re-read on every render so
// that an action checks the rights of its moment.
import { useSession } from '../../../services/session/useSession';
import { ownPermissions } from '../../../shared/rank';
import { useApp } from '../../../store';
import { expressionRights, type ExpressionRights } from './expressionRights';

export function usePageRights(guildId: string): ExpressionRights & { myId: string } {
  const myId = useSession((state) => state.user?.steamId64 ?? '');
  const mask = useApp((state) => (state.guild?.id === guildId && myId !== '' ? ownPermissions(state.guild, myId) : 0));
  return { myId, ...expressionRights(mask) };
}

/** The session's owner and status: a change of either clears a page's half-filled forms. */
export const useSessionKey = (): string => useSession((state) => `${state.user?.steamId64 ?? ''}|${state.status}`);
