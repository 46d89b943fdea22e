// The signed-in user as the store's modules see it: null while nobody is signed in.
import { useSession } from '../../services/session/useSession';

export function me(): { steamId64: string; name: string; avatar: string | null; [field: string]: unknown } | null {
  const state = useSession.getState();
  return state.status === 'in' ? state.user : null;
}
