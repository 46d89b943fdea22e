// Where the user is and what the frame shows: the open view and selection, panels, windows, toasts
// and notices, the guilds' voice lobbies and why the last call ended.
import type { Toast } from '../core/types';

export interface ServerDoor {
  guildId: string;
  name: string;
  icon: string | null;
  members: number | null;
  badge: string | null;
  channelId?: string | null;
}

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

export type View = 'home' | 'guild' | 'dm' | 'admin' | 'support' | 'subscription' | 'boosts';

export interface ViewState {
  view: View;
  currentGuildId: string | null;
  currentChannelId: string | null;
  currentDmId: string | null;
  удержанаВРейке: string | null;
  jumpTo: { channelId: string; messageId: string; nonce: number } | null;
  profile: ProfilePerson | null;
  profileOpener: ProfileOpening | null;
  profileAnchor: AnchorRect | null;
  profileTab: string | null;
  profileTabSeq: number;
  roleView: { guildId: string; roleId: string } | null;
  settingsSection: string | null;
  settingsList: boolean;
  settingsNonce: number;
  profileEditorOpen: boolean;
  profileEditorNonce: number;
  каталогОткрыт: boolean;
  quickSwitcherNonce: number;
  boostsNonce: number;
  boostsOpening: { guildId: string | null; from: View } | null;
  subscriptionNonce: number;
  subscriptionOpening: { from: View } | null;
  newDmFor: string[] | null;
  groupSettingsFor: string | null;
  groupInviteFor: string | null;
  toasts: Toast[];
  notices: Record<string, unknown>[];
  supportUnread: number;
  supportVersion: number;
  adminAttention: Record<string, number> | null;
  adminAttentionFailed: string | null;
  тронутоОбращение: { id: string; n: number } | null;
  знакомство: string | null;
  дверьСервера: ServerDoor | null;
  заявкаНаВход: { guildId: string; code: string | null } | null;
  callOverlayNonce: number;
  просьбаНакладке: Record<string, unknown> | null;
  прихожие: Record<string, { channelId: string; причина: string | null }>;
  причинаКонцаЗвонка: string | null;
  voiceChatShownNonce: number;
}

export const initialViewState = (): ViewState => ({
  view: 'home',
  currentGuildId: null,
  currentChannelId: null,
  currentDmId: null,
  удержанаВРейке: null,
  jumpTo: null,
  profile: null,
  profileOpener: null,
  profileAnchor: null,
  profileTab: null,
  profileTabSeq: 0,
  roleView: null,
  settingsSection: null,
  settingsList: false,
  settingsNonce: 0,
  profileEditorOpen: false,
  profileEditorNonce: 0,
  каталогОткрыт: false,
  quickSwitcherNonce: 0,
  boostsNonce: 0,
  boostsOpening: null,
  subscriptionNonce: 0,
  subscriptionOpening: null,
  newDmFor: null,
  groupSettingsFor: null,
  groupInviteFor: null,
  toasts: [],
  notices: [],
  supportUnread: 0,
  supportVersion: 0,
  adminAttention: null,
  adminAttentionFailed: null,
  тронутоОбращение: null,
  знакомство: null,
  дверьСервера: null,
  заявкаНаВход: null,
  callOverlayNonce: 0,
  просьбаНакладке: null,
  прихожие: {},
  причинаКонцаЗвонка: null,
  voiceChatShownNonce: 0,
});
