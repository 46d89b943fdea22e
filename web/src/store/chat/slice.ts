// Channel feeds and what goes with them: messages, read marks and unread counts, typing, pins, mutes,
// the composer's drafts and uploads; which guild a channel belongs to, the user's roles and timeouts
// that unread counts and sending follow, and the age gate's acceptances.
import type { Feed } from './messageFeed';

export interface ChatState {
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
  channelGuild: Record<string, string>;
  timeouts: Record<string, string>;
  myRoleIds: Set<string>;
  myRolesByGuild: Record<string, string[]>;
  settingsGuilds: Set<string>;
  возрастПринят: Record<string, true>;
  возрастВезде: boolean;
}

export const initialChatState = (): ChatState => ({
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
  channelGuild: {},
  timeouts: {},
  myRoleIds: new Set(),
  myRolesByGuild: {},
  settingsGuilds: new Set(),
  возрастПринят: {},
  возрастВезде: false,
});
