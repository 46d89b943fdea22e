// What keeps a relaunch waiting besides a call: text typed into a composer and not sent yet.
import { useApp, type AppState } from '../../store';

export const hasUnsentDraft = (state: Pick<AppState, 'drafts'> = useApp.getState()): boolean => Object.values(state.drafts).some((text) => text.trim() !== '');
