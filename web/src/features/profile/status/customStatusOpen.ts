// The custom status dialog's opening: made when the dialog is asked for, with a copy of the person's
// own status as it was then; it ends when another account signs in.
import { create } from 'zustand';
import { ownCustomStatus, type CustomStatus } from '../../../shared/wire/people';
import { useSession } from '../../../services/session/useSession';

export interface CustomStatusOpening {
  token: number;
  actorId: string;
  initial: CustomStatus | null;
  вопрос?: string;
}

export const useCustomStatusOpening = create<{ opening: CustomStatusOpening | null }>(() => ({ opening: null }));
let tokens = 0;

export function openCustomStatus(вопрос?: string): void {
  const user = useSession.getState().user;
  if (!user) return;
  const initial = ownCustomStatus((user.settings?.customStatus ?? null) as CustomStatus | null);
  tokens += 1;
  useCustomStatusOpening.setState({ opening: { token: tokens, actorId: user.steamId64, initial, ...(вопрос ? { вопрос } : {}) } });
}

export function closeCustomStatus(token?: number): void {
  const { opening } = useCustomStatusOpening.getState();
  if (opening && (token === undefined || opening.token === token)) useCustomStatusOpening.setState({ opening: null });
}

useSession.subscribe((state) => {
  const { opening } = useCustomStatusOpening.getState();
  if (opening && state.user?.steamId64 !== opening.actorId) closeCustomStatus();
});
