// Windows and screens the store opens for the frame: the profile card, role members, settings, the
// profile editor, the DM dialogs, the catalogue and the link transition.
import { app, setApp } from '../core/useApp';

export interface ProfilePerson {
  steamId64: string;
  name: string;
  avatar?: string | null;
  frame?: string | null;
  guildId?: string | null;
  [field: string]: unknown;
}

export interface AnchorRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** One opening of the profile card: a late close of an older opening leaves a newer card alone. */
export interface ProfileOpening {
  readonly person: string;
}

export function openProfile(person: ProfilePerson, anchorRect?: AnchorRect | null, tab?: string): ProfileOpening {
  const opening: ProfileOpening = { person: person.steamId64 };
  setApp((state) => ({
    profile: person,
    profileOpener: opening,
    profileAnchor: anchorRect ?? null,
    profileTab: tab ?? null,
    profileTabSeq: state.profileTabSeq + 1,
  }));
  return opening;
}

export const closeProfile = (): void => setApp({ profile: null, profileOpener: null, profileAnchor: null, profileTab: null });

export function closeProfileOpening(opening: ProfileOpening): void {
  if (app().profileOpener === opening) closeProfile();
}

export const openRoleMembers = (guildId: string, roleId: string): void => setApp({ roleView: { guildId, roleId } });
export const closeRoleMembers = (): void => setApp({ roleView: null });

const EDITOR_SECTIONS = new Set(['profile', 'frames', 'nameplate']);

export function openSettings(section?: string): void {
  if (section !== undefined && EDITOR_SECTIONS.has(section)) return openProfileEditor();
  closeProfile();
  setApp((state) => ({ settingsSection: section ?? 'account', settingsList: section === undefined, settingsNonce: state.settingsNonce + 1 }));
}

export const closeSettings = (): void => setApp({ settingsSection: null, settingsList: false });

export function openProfileEditor(): void {
  setApp((state) => ({ profileEditorOpen: true, profileEditorNonce: state.profileEditorNonce + 1 }));
}

export const closeProfileEditor = (): void => setApp({ profileEditorOpen: false });

export const openNewDm = (preselected: readonly string[] = []): void => setApp({ newDmFor: [...preselected] });
export const closeNewDm = (): void => setApp({ newDmFor: null });
export const openGroupSettings = (id: string): void => setApp({ groupSettingsFor: id });
export const closeGroupSettings = (): void => setApp({ groupSettingsFor: null });
export const openGroupInvite = (id: string): void => setApp({ groupInviteFor: id });
export const closeGroupInvite = (): void => setApp({ groupInviteFor: null });

export const открытьКаталог = (open: boolean): void => setApp({ каталогОткрыт: open });

/** Asks the frame to play the transition into a place opened by a link. */
export const открытьПереход = (): void => setApp((state) => ({ quickSwitcherNonce: state.quickSwitcherNonce + 1 }));

const RULES_FIRST = 'Сначала примите правила сервера — окно с ними уже открыто.';

/** The rules were accepted: rows that failed for want of it lose that final failure. */
export function правилаПриняты(): void {
  setApp((state) => {
    let changed = false;
    const messages = Object.fromEntries(
      Object.entries(state.messages).map(([channelId, feed]) => {
        if (!feed.some((message) => message.finalFail === RULES_FIRST)) return [channelId, feed];
        changed = true;
        return [channelId, feed.update((message) => (message.finalFail === RULES_FIRST ? { ...message, finalFail: undefined } : message))];
      }),
    );
    return changed ? { messages } : {};
  });
}
