// The console's unsaved drafts, kept in memory for the life of the page and bound to one operator:
// another account, lost operator rights or a denied console empties them. While any draft is
// present the page asks before it is left.
import { useState } from 'react';
import { create } from 'zustand';
import { useSession } from '../../services/session/useSession';

export interface ConsoleDraft {
  values: Record<string, string>;
  reason: string;
  unknown: boolean;
}

export const EMPTY_DRAFT: ConsoleDraft = { values: {}, reason: '', unknown: false };

export const draftPresent = (draft: ConsoleDraft | undefined): boolean =>
  !!draft && (Object.keys(draft.values).length > 0 || draft.reason.trim() !== '' || draft.unknown);

interface DraftMap {
  owner: string | null;
  drafts: Record<string, ConsoleDraft>;
}

export const useConsoleDrafts = create<DraftMap>(() => ({ owner: null, drafts: {} }));

const operatorId = (): string | null => {
  const user = useSession.getState().user;
  return user?.isAdmin === true ? user.steamId64 : null;
};

export function clearConsoleDrafts(): void {
  useConsoleDrafts.setState({ owner: operatorId(), drafts: {} });
}

/** Binds the map to the operator signed in now; another one (or none) finds it empty. */
function bindOwner(): void {
  if (useConsoleDrafts.getState().owner !== operatorId()) clearConsoleDrafts();
}
// The module may load after the session did: it binds at once, and again on every change.
bindOwner();
useSession.subscribe(bindOwner);

/** Changes one draft of the operator the map belongs to; for anyone else it does nothing. */
export function changeDraft(key: string, change: (draft: ConsoleDraft) => ConsoleDraft): void {
  bindOwner();
  const owner = operatorId();
  if (owner === null || useConsoleDrafts.getState().owner !== owner) return;
  useConsoleDrafts.setState((state) => ({ drafts: { ...state.drafts, [key]: change(state.drafts[key] ?? EMPTY_DRAFT) } }));
}

const askBeforeLeaving = (event: BeforeUnloadEvent) => {
  event.preventDefault();
  event.returnValue = '';
};
let guarded = false;
useConsoleDrafts.subscribe((state) => {
  const present = Object.values(state.drafts).some(draftPresent);
  if (present === guarded || typeof window === 'undefined') return;
  guarded = present;
  if (present) window.addEventListener('beforeunload', askBeforeLeaving);
  else window.removeEventListener('beforeunload', askBeforeLeaving);
});

export function useConsoleDraft(key: string) {
  const draft = useConsoleDrafts((state) => state.drafts[key]) ?? EMPTY_DRAFT;
  const [restored] = useState(() => draftPresent(useConsoleDrafts.getState().drafts[key]));
  return {
    draft: draft.values,
    setDraft: (next: Record<string, string> | ((values: Record<string, string>) => Record<string, string>)) =>
      changeDraft(key, (current) => ({ ...current, values: typeof next === 'function' ? next(current.values) : next })),
    reason: draft.reason,
    setReason: (reason: string) => changeDraft(key, (current) => ({ ...current, reason })),
    unknown: draft.unknown,
    setUnknown: (unknown: boolean) => changeDraft(key, (current) => ({ ...current, unknown })),
    resetDraft: () => changeDraft(key, (current) => ({ ...EMPTY_DRAFT, unknown: current.unknown })),
    restored,
    hasDraft: draftPresent(draft),
  };
}
