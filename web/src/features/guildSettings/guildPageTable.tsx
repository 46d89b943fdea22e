// The pages that load on demand: each by its chunk's name and export, with the props its screen
// takes. A page whose chunk is not registered yet shows the quiet pending line.
import type { ReactNode } from 'react';
import { chunkLoader, chunkPart, type ChunkComponent } from '../../kit/chunks';
import { PanelGuard } from '../../kit/PanelGuard';
import { can, PERM } from '../../shared/permissionBits';
import { можноВРаздел } from '../../shared/settingsSections';
import { PagePending } from '../settings';
import type { GuildPage } from './guildSections';
import type { OverviewHandle } from './overview/useOverview';

/** What the window hands to its pages. */
export interface PageContext {
  guildId: string;
  myId: string;
  mask: number;
  onGuardChange: (guard: (() => boolean) | null) => void;
  onBlocked: () => void;
  onDraftChange: (handle: PageHandle | null) => void;
  overview: OverviewHandle;
  onOpen: (page: GuildPage) => void;
  открытьБусты?: () => void;
}

/** The draft handle a page reports to the window. */
export interface PageHandle {
  dirty: boolean;
  busy: boolean;
  alarm: number;
  mayLeave: () => boolean;
  save?: () => Promise<boolean>;
  reset?: () => void;
  refusal?: string | null;
  unknown?: boolean;
  conflict?: boolean;
  invalid?: boolean;
}

interface ChunkPage {
  chunk: string;
  name: string;
  props: (context: PageContext) => Record<string, unknown>;
}

const byGuild = (context: PageContext) => ({ guildId: context.guildId });

export const CHUNK_PAGES: Partial<Record<GuildPage, ChunkPage>> = {
  roles: { chunk: 'роли', name: 'RolesEditor', props: (c) => ({ guildId: c.guildId, onGuardChange: c.onGuardChange, onBlocked: c.onBlocked, открытьБусты: c.открытьБусты }) },
  members: { chunk: 'участники-таблица', name: 'GuildMembersTable', props: byGuild },
  bans: { chunk: 'баны', name: 'BanList', props: byGuild },
  audit: { chunk: 'журнал', name: 'GuildAuditLog', props: byGuild },
  emoji: { chunk: 'эмодзи-сервера', name: 'EmojiSettings', props: byGuild },
  stickers: { chunk: 'стикеры-сервера', name: 'StickerSettings', props: (c) => ({ guildId: c.guildId, myId: c.myId, myPerms: c.mask }) },
  soundboard: { chunk: 'звуки-сервера', name: 'SoundboardSettings', props: byGuild },
  integrations: { chunk: 'интеграции', name: 'GuildIntegrationsPage', props: (c) => ({ guildId: c.guildId, mayManageWebhooks: can(c.mask, PERM.MANAGE_WEBHOOKS), onOpenWebhooks: () => c.onOpen('webhooks') }) },
  webhooks: { chunk: 'вебхуки', name: 'GuildWebhooksPage', props: (c) => ({ guildId: c.guildId, onDraftChange: c.onDraftChange }) },
  requests: { chunk: 'заявки', name: 'JoinRequestsPanel', props: byGuild },
  invites: { chunk: 'приглашения', name: 'InviteSettings', props: byGuild },
  profile: { chunk: 'профиль-сервера-страница', name: 'GuildProfilePage', props: (c) => ({ guildId: c.guildId, allowed: можноВРаздел(c.mask, 'profile'), onDraftChange: c.onDraftChange }) },
  tag: { chunk: 'тег-сервера', name: 'GuildTagPage', props: (c) => ({ guildId: c.guildId, allowed: можноВРаздел(c.mask, 'tag'), onDraftChange: c.onDraftChange }) },
  automod: { chunk: 'автомодерация', name: 'AutomodSettings', props: (c) => ({ guildId: c.guildId, allowed: можноВРаздел(c.mask, 'automod'), onDraftChange: c.onDraftChange }) },
  access: {
    chunk: 'доступ-сервера',
    name: 'GuildAccessPage',
    props: (c) => ({ guildId: c.guildId, allowed: можноВРаздел(c.mask, 'access'), overview: c.overview, onOpenInvites: () => c.onOpen('invites'), onDraftChange: c.onDraftChange }),
  },
};

/** The modules the window asks the frame to fetch while it opens. */
export const PREFETCHED = ['роли', 'участники-таблица', 'баны', 'журнал', 'эмодзи-сервера', 'стикеры-сервера', 'приглашения', 'заявки', 'обрезка', 'автомодерация', 'звуки-сервера', 'интеграции'] as const;

const COMPONENTS: Partial<Record<GuildPage, ChunkComponent<Record<string, unknown>>>> = Object.fromEntries(
  Object.entries(CHUNK_PAGES).map(([id, page]) => [id, chunkPart<Record<string, unknown>>(page.chunk, page.name)]),
);

/** A chunk page inside its panel guard, or the pending line while its chunk is not registered. */
export function ChunkPageView({ id, label, context }: { id: GuildPage; label: string; context: PageContext }): ReactNode {
  const page = CHUNK_PAGES[id];
  const Page = COMPONENTS[id];
  if (!page || !Page || !chunkLoader(page.chunk)) return <PagePending />;
  const guardName = id === 'webhooks' ? 'Подстраница «Вебхуки»' : `Вкладка «${label}»`;
  return (
    <PanelGuard key={`${id}|${context.guildId}`} название={guardName} ждём={`Открываем ${label.toLowerCase()}…`}>
      <Page {...page.props(context)} />
    </PanelGuard>
  );
}
