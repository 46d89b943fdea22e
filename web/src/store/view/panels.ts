// Windows and screens the store opens for the frame: the profile card, role members, settings, the
// profile editor, the DM dialogs, the catalogue and the link transition.
import { app } from '../core/useApp';
import { setView } from './setView';
import type { AnchorRect, ProfileOpening, ProfilePerson } from './slice';

export function openProfile(person: ProfilePerson, anchorRect?: AnchorRect | null, tab?: string): ProfileOpening {
  const opening: ProfileOpening = { person: person.steamId64 };
  setView((state) => ({
    profile: person,
    profileOpener: opening,
    profileAnchor: anchorRect ?? null,
    profileTab: tab ?? null,
    profileTabSeq: state.profileTabSeq + 1,
  }));
  return opening;
}

export const closeProfile = (): void => setView({ profile: null, profileOpener: null, profileAnchor: null, profileTab: null });

export function closeProfileOpening(opening: ProfileOpening): void {
  if (app().profileOpener === opening) closeProfile();
}

export const openRoleMembers = (guildId: string, roleId: string): void => setView({ roleView: { guildId, roleId } });
export const closeRoleMembers = (): void => setView({ roleView: null });

const EDITOR_SECTIONS = new Set(['profile', 'frames', 'nameplate']);

export function openSettings(section?: string): void {
  if (section !== undefined && EDITOR_SECTIONS.has(section)) return openProfileEditor();
  closeProfile();
  setView((state) => ({ settingsSection: section ?? 'account', settingsList: section === undefined, settingsNonce: state.settingsNonce + 1 }));
}

export const closeSettings = (): void => setView({ settingsSection: null, settingsList: false });

export function openProfileEditor(): void {
  setView((state) => ({ profileEditorOpen: true, profileEditorNonce: state.profileEditorNonce + 1 }));
}

export const closeProfileEditor = (): void => setView({ profileEditorOpen: false });

export const openNewDm = (preselected: readonly string[] = []): void => setView({ newDmFor: [...preselected] });
export const closeNewDm = (): void => setView({ newDmFor: null });
export const openGroupSettings = (id: string): void => setView({ groupSettingsFor: id });
export const closeGroupSettings = (): void => setView({ groupSettingsFor: null });
export const openGroupInvite = (id: string): void => setView({ groupInviteFor: id });
export const closeGroupInvite = (): void => setView({ groupInviteFor: null });

export const открытьКаталог = (open: boolean): void => setView({ каталогОткрыт: open });

/** Asks the frame to play the transition into a place opened by a link. */
export const открытьПереход = (): void => setView((state) => ({ quickSwitcherNonce: state.quickSwitcherNonce + 1 }));
