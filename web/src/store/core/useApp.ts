// The page's main domain store: everything the signed-in user sees of the service. Actions live in
// the modules beside it and change this state through functional updates.
import { create } from 'zustand';
import type { КарточкаКанала } from '../guilds/channelCards';
import type { Toast, VoiceUser } from './types';
import type { Feed } from '../chat/messageFeed';
import type { ServerDoor } from '../view/openings';
import type { DmSummary } from '../../shared/wire/people';
import type { GuildDetail, GuildSummary } from '../../shared/wire/guilds';
import type { AnchorRect, ProfileOpening, ProfilePerson } from '../view/panels';
import { rememberedView } from '../view/viewMemory';

export type View = 'home' | 'guild' | 'dm' | 'admin' | 'support' | 'subscription' | 'boosts';

export interface ThreadRecord {
  id: string;
  parentId: string;
  guildId: string;
  name: string;
  kind?: string;
  archived?: boolean;
  joined?: boolean;
  memberCount?: number;
  messageCount?: number;
  lastMessageId?: string | null;
  lastAuthorId?: string | null;
  lastAuthorName?: string | null;
  lastMessageAt?: string | null;
  archiveAt?: string | null;
  locked?: boolean;
  createdAt?: string;
  [field: string]: unknown;
}

export interface AppState {
  view: View;
  currentGuildId: string | null;
  currentChannelId: string | null;
  currentDmId: string | null;
  guild: GuildDetail | null;
  guildLoading: string | null;
  guilds: GuildSummary[];
  guildOrder: string[];
  messages: Record<string, Feed>;
  оторвано: Record<string, true>;
  обрезкиЛенты: Record<string, number>;
  подписаноВ: Record<string, number>;
  лентаВПути: Record<string, number>;
  историяНеПришла: Map<string, 'сеть' | 'закрыта'>;
  читаетИсторию: string | null;
  deletedMessageIds: Set<string>;
  typing: Record<string, { id: string; name: string; at: number }[]>;
  pins: Record<string, string[]>;
  readMarks: Record<string, string | null>;
  unread: Record<string, number>;
  mentioned: Record<string, true>;
  lastRead: Record<string, string>;
  mutes: Record<string, string | null>;
  muteLevels: Record<string, 'none' | 'all'>;
  channelGuild: Record<string, string>;
  voiceNames: Record<string, string>;
  drafts: Record<string, string>;
  staged: Record<string, Record<string, unknown>[]>;
  uploading: Record<string, boolean>;
  едущие: Record<string, unknown[]>;
  очередьВсего: Record<string, number>;
  очередьДоехало: Record<string, number>;
  ошибкиЗагрузки: Record<string, string>;
  показыВложений: Record<string, Record<string, string>>;
  снятыеКаналы: string[];
  slowUntil: Record<string, number>;
  ephemeral: Record<string, { text: string; at: number }>;
  dms: DmSummary[];
  dmOrder: string[];
  dmPins: string[];
  collapsed: string[];
  friends: Record<string, unknown>[];
  incoming: Record<string, unknown>[];
  outgoing: Record<string, unknown>[];
  incomingTotal: number;
  incomingTotalT: number;
  friendsLoaded: boolean;
  friendNicknames: Record<string, string>;
  blocked: Record<string, unknown>[];
  ignored: Record<string, unknown>[];
  presence: Record<string, boolean>;
  activity: Record<string, Record<string, unknown>>;
  voiceStates: Record<string, VoiceUser[]>;
  voiceStateCuts: Record<string, number>;
  voiceProjectionRealm: string | null;
  voiceRosterVersion: number;
  liveMediaVersion: number;
  voiceStarts: Record<string, number>;
  timeouts: Record<string, string>;
  voiceRestrictions: Record<string, { muted: boolean; deafened: boolean }>;
  набеги: Record<string, { until: number; reason: 'fresh' | 'burst' }>;
  emoji: Record<string, unknown[]>;
  emojiMax: Record<string, number>;
  myRoleIds: Set<string>;
  myRolesByGuild: Record<string, string[]>;
  settingsGuilds: Set<string>;
  membersLoading: boolean;
  membersFailed: boolean;
  membersOffset: number;
  membersCursor: string | null;
  membersDone: boolean;
  каналыЧужие: Record<string, КарточкаКанала | null>;
  wsUp: boolean;
  everConnected: boolean;
  wsPing: number | null;
  удержанаВРейке: string | null;
  officialGuild: GuildSummary | null;
  jumpTo: { channelId: string; messageId: string; nonce: number } | null;
  контакты: Record<string, unknown>[];
  активныеРазрешили: Set<string> | null;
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
  переходNonce: number;
  boostsNonce: number;
  boostsOpening: { guildId: string | null; from: View } | null;
  subscriptionNonce: number;
  subscriptionOpening: { from: View } | null;
  newDmFor: string[] | null;
  groupSettingsFor: string | null;
  groupInviteFor: string | null;
  incomingCall: Record<string, unknown> | null;
  звоним: Record<string, Record<string, { до: number; моноДо?: number; повтор?: boolean }>>;
  voiceInvite: Record<string, unknown> | null;
  причинаКонцаЗвонка: string | null;
  toasts: Toast[];
  notices: Record<string, unknown>[];
  supportUnread: number;
  supportVersion: number;
  ссылкиОбновлены: number;
  баныОбновлены: number;
  заявкиОбновлены: number;
  входОбновлён: number;
  adminAttention: Record<string, number> | null;
  adminAttentionFailed: boolean;
  знакомство: string | null;
  чатГолосового: string | null;
  чатПоказанNonce: number;
  чатГолосовогоНаЭкране: boolean;
  дверьСервера: ServerDoor | null;
  заявкаНаВход: { guildId: string; code: string | null } | null;
  callOverlayNonce: number;
  просьбаНакладке: Record<string, unknown> | null;
  прихожие: Record<string, { channelId: string; причина: string | null }>;
  возрастПринят: Record<string, true>;
  возрастВезде: boolean;
  incomingSeenActor: string | null;
  incomingSeenThrough: string | null;
  incomingLegacySeen: string[];
  threads: Record<string, ThreadRecord>;
  myThreads: string[];
  threadUnread: Record<string, number>;
  threadMentioned: Record<string, boolean>;
  веткаСправа: string | null;
  threadParentId: string | null;
  threadError: string | null;
  threadsByParent: Record<string, Partial<Record<'active' | 'archived', { ids: string[]; next: string | null; loading: boolean; error: string | null }>>>;
  threadMembers: Record<string, { members: { threadId: string; userId: string; joinedAt: string; addedBy: string | null }[]; next: string | null; loading: boolean; error: string | null }>;
  threadBrowser: { parentId: string; anchor?: unknown } | null;
  threadCreate: { parentId: string; messageId?: string } | null;
}

export const initialAppState = (): AppState => ({
  view: 'home',
  currentGuildId: null,
  currentChannelId: null,
  currentDmId: null,
  guild: null,
  guildLoading: null,
  guilds: [],
  guildOrder: [],
  messages: {},
  оторвано: {},
  обрезкиЛенты: {},
  подписаноВ: {},
  лентаВПути: {},
  историяНеПришла: new Map(),
  читаетИсторию: null,
  deletedMessageIds: new Set(),
  typing: {},
  pins: {},
  readMarks: {},
  unread: {},
  mentioned: {},
  lastRead: {},
  mutes: {},
  muteLevels: {},
  channelGuild: {},
  voiceNames: {},
  drafts: {},
  staged: {},
  uploading: {},
  едущие: {},
  очередьВсего: {},
  очередьДоехало: {},
  ошибкиЗагрузки: {},
  показыВложений: {},
  снятыеКаналы: [],
  slowUntil: {},
  ephemeral: {},
  dms: [],
  dmOrder: [],
  dmPins: [],
  collapsed: [],
  friends: [],
  incoming: [],
  outgoing: [],
  incomingTotal: 0,
  incomingTotalT: 0,
  friendsLoaded: false,
  friendNicknames: {},
  blocked: [],
  ignored: [],
  presence: {},
  activity: {},
  voiceStates: {},
  voiceStateCuts: {},
  voiceProjectionRealm: null,
  voiceRosterVersion: 0,
  liveMediaVersion: 0,
  voiceStarts: {},
  timeouts: {},
  voiceRestrictions: {},
  набеги: {},
  emoji: {},
  emojiMax: {},
  myRoleIds: new Set(),
  myRolesByGuild: {},
  settingsGuilds: new Set(),
  membersLoading: false,
  membersFailed: false,
  membersOffset: 0,
  membersCursor: null,
  membersDone: false,
  каналыЧужие: {},
  wsUp: false,
  everConnected: false,
  wsPing: null,
  удержанаВРейке: null,
  officialGuild: null,
  jumpTo: null,
  контакты: [],
  активныеРазрешили: null,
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
  переходNonce: 0,
  boostsNonce: 0,
  boostsOpening: null,
  subscriptionNonce: 0,
  subscriptionOpening: null,
  newDmFor: null,
  groupSettingsFor: null,
  groupInviteFor: null,
  incomingCall: null,
  звоним: {},
  voiceInvite: null,
  причинаКонцаЗвонка: null,
  toasts: [],
  notices: [],
  supportUnread: 0,
  supportVersion: 0,
  ссылкиОбновлены: 0,
  баныОбновлены: 0,
  заявкиОбновлены: 0,
  входОбновлён: 0,
  adminAttention: null,
  adminAttentionFailed: false,
  знакомство: null,
  чатГолосового: null,
  чатПоказанNonce: 0,
  чатГолосовогоНаЭкране: false,
  дверьСервера: null,
  заявкаНаВход: null,
  callOverlayNonce: 0,
  просьбаНакладке: null,
  прихожие: {},
  возрастПринят: {},
  возрастВезде: false,
  incomingSeenActor: null,
  incomingSeenThrough: null,
  incomingLegacySeen: [],
  threads: {},
  myThreads: [],
  threadUnread: {},
  threadMentioned: {},
  веткаСправа: null,
  threadParentId: null,
  threadError: null,
  threadsByParent: {},
  threadMembers: {},
  threadBrowser: null,
  threadCreate: null,
});

export const useApp = create<AppState>()(() => ({ ...initialAppState(), ...rememberedView() }));

export type AppUpdate = Partial<AppState> | ((state: AppState) => Partial<AppState>);
export const setApp = (update: AppUpdate): void => useApp.setState(update);
export const app = (): AppState => useApp.getState();
