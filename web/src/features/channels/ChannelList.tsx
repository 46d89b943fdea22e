// The open server's channels: the head, then pinned channels, channels outside categories and each
// category, with unread, mention and mute marks, voice rooms with their occupants, menus, renaming,
// the create windows and, for managers, drag and keyboard reordering.
import { CaretDown, CaretRight, FolderSimplePlus, Plus } from '@phosphor-icons/react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { ConfirmDialog } from '../../kit/confirm';
import { ContextMenu } from '../menus';
import type { MenuItem } from '../menus';
import { muteMenuItems } from '../menus';
import { запрос } from '../../services/api/apiClient';
import { текстКодаОтказа, текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { useSession } from '../../services/session/useSession';
import { publicPageUrl } from '../../services/api/serviceOrigins';
import type { Category, Channel, GuildDetail } from '../../shared/wire/guilds';
import * as store from '../../store';
import { categoryDropIndex, channelLayout, dropIndex, UNCATEGORISED, type ChannelBlock } from './channelLayout';
import { ChannelRow, type RowState, type ThreadRow } from './ChannelRow';
import { channelThreads } from './channelThreads';
import { CreateCategoryDialog, CreateChannelDialog } from './CreateDialogs';
import { entryOf, managesChannels } from '../../shared/entryRules';
import { openChannelSettings } from '../../window/channelSettingsOpen';
import { openCategorySettings, toggleVoiceInvite, useGuildWindows } from '../../window/guildWindows';
import { ownPermissions } from '../../shared/rank';
import { hasPerm } from '../../shared/permissionBits';
import { GuildEventsButton } from './GuildEvents';
import { BoostBar, GuildBanner } from './GuildBanner';
import { GuildHeader, NoGuildHeader } from './GuildHeader';
import { joinVoice } from './joinRoom';
import { JumpPills } from '../../window/JumpPills';
import { useChannelDrag, type ChannelDropTarget } from './useChannelDrag';
import { useVoiceRoomTools } from './useVoiceRoomTools';
import './channels.css';

type Menu = { x: number; y: number; items: MenuItem[]; label: string; target: string };
type Creating = { kind: 'channel'; categoryId: string | null } | { kind: 'category' } | null;

/** Re-renders every second while the user's time-out runs, so that rooms open when it ends. */
function useTimeoutClock(until: string | undefined): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!until || Date.parse(until) <= Date.now()) return;
    const timer = setInterval(() => {
      if (document.visibilityState === 'visible') setNow(Date.now());
      if (Date.parse(until) <= Date.now()) clearInterval(timer);
    }, 1000);
    return () => clearInterval(timer);
  }, [until]);
  return now;
}

function copyLink(guildId: string, channelId: string): void {
  const text = publicPageUrl(`/channels/${guildId}/${channelId}`);
  const told = (ok: boolean) =>
    store.showToast({ вид: 'служебное', id: 'channel-link', authorName: 'Ссылка', preview: ok ? 'Ссылка на канал скопирована' : 'Скопировать не удалось — буфер обмена недоступен', тон: ok ? 'успех' : 'отказ' });
  if (!navigator.clipboard) return told(false);
  navigator.clipboard.writeText(text).then(
    () => told(true),
    () => told(false),
  );
}

export default function ChannelList() {
  const guild = store.useApp((state) => state.guild);
  return guild ? <GuildChannels guild={guild} /> : <NoGuildHeader />;
}

function GuildChannels({ guild }: { guild: GuildDetail }) {
  const userId = useSession((state) => state.user?.steamId64);
  const settings = useSession((state) => state.user?.settings) as Record<string, unknown> | undefined;
  const current = store.useApp((state) => state.currentChannelId);
  const lobbies = store.useApp((state) => state.прихожие);
  const unread = store.useApp((state) => state.unread);
  const mentioned = store.useApp((state) => state.mentioned);
  const mutes = store.useApp((state) => state.mutes);
  const muteLevels = store.useApp((state) => state.muteLevels);
  const guilds = store.useApp((state) => state.guilds);
  const collapsed = store.useApp((state) => state.collapsed);
  const voiceStates = store.useApp((state) => state.voiceStates);
  const timeouts = store.useApp((state) => state.timeouts);
  const threads = store.useApp((state) => state.threads);
  const myThreads = store.useApp((state) => state.myThreads);
  const threadUnread = store.useApp((state) => state.threadUnread);
  const threadMentioned = store.useApp((state) => state.threadMentioned);
  const sideThread = store.useApp((state) => state.веткаСправа);
  const inviteOpenFor = useGuildWindows((state) => state.voiceInvite?.channelId ?? null);
  const [menu, setMenu] = useState<Menu | null>(null);
  const [creating, setCreating] = useState<Creating>(null);
  const [renamingCategory, setRenamingCategory] = useState<string | null>(null);
  const [renamingChannel, setRenamingChannel] = useState<string | null>(null);
  const [announce, setAnnounce] = useState('');
  const list = useRef<HTMLDivElement>(null);
  const manager = managesChannels(guild, userId);
  const mask = ownPermissions(guild, userId ?? '');
  // A channel's own answer, when the service gave one, stands for the server-wide bits there.
  const managesWebhooks = (channel: Channel) => hasPerm(mask, 'ADMIN') || hasPerm(guild.channelPerms?.[channel.id] ?? mask, 'MANAGE_WEBHOOKS');
  const timeoutUntil = userId ? timeouts[userId] : undefined;
  const now = useTimeoutClock(timeoutUntil);
  const connected = store.mediaSide().голос?.звонок();
  const connectedVoiceId = connected?.connected && connected.kind === 'channel' ? connected.channelId : null;
  const lobby = lobbies[guild.id]?.channelId ?? null;
  const voiceRooms = useMemo(() => ({ states: voiceStates, ownRoom: connectedVoiceId }), [voiceStates, connectedVoiceId]);
  const admins = useMemo(() => new Set(guild.members.filter((member) => member.role === 'admin').map((member) => member.steamId64)), [guild.members]);

  const levels = { mutes, muteLevels, guilds } as store.AppState;
  const levelOf = (channelId: string) => store.notificationLevel(levels, channelId, guild.id);
  const ownMuted = (channelId: string) => store.notificationLevel(levels, channelId) !== 'all';
  const showsUnread = (channelId: string) => mentioned[channelId] === true || (levelOf(channelId) === 'all' && (unread[channelId] ?? 0) > 0);
  const blocks = channelLayout({
    channels: guild.channels,
    categories: guild.categories,
    collapsed,
    currentChannelId: current,
    connectedVoiceId,
    hideMuted: settings?.hideMutedChannels === true,
    ownMuted,
    unread: showsUnread,
    occupied: (channelId) => (voiceStates[channelId]?.length ?? 0) > 0,
  });

  // A menu whose channel or category is gone closes itself.
  const menuTargetGone = menu !== null && !guild.channels.some((channel) => channel.id === menu.target) && !guild.categories.some((category) => category.id === menu.target) && menu.target !== guild.id;
  if (menuTargetGone) setMenu(null);

  const threadRowsOf = (channel: Channel): { shown: ThreadRow[]; more: number } => {
    if (channel.type !== 'text') return { shown: [], more: 0 };
    const listed = channelThreads(threads, myThreads, channel.id);
    const shown = listed.shown.map((thread) => ({ id: thread.id, name: thread.name, unread: threadUnread[thread.id] ?? 0, mentioned: threadMentioned[thread.id] === true, open: thread.id === sideThread }));
    return { shown, more: listed.more };
  };

  const rowState = (channel: Channel): RowState => {
    const occupants = voiceStates[channel.id] ?? [];
    const level = levelOf(channel.id);
    // The channel gives way to its thread while that thread is open on the right.
    const threadOpen = threadRowsOf(channel).shown.some((thread) => thread.open);
    return {
      entry: entryOf(channel, { guild, manager, timeoutUntil, occupants, userId, now }),
      active: lobby !== null ? lobby === channel.id : channel.id === current && !threadOpen,
      here: channel.id === connectedVoiceId,
      muted: level !== 'all',
      unread: showsUnread(channel.id),
      mentioned: mentioned[channel.id] === true,
      count: unread[channel.id] ?? 0,
      occupants,
      folded: collapsed.includes(channel.id),
      system: guild.systemChannelId === channel.id,
      afk: guild.afkChannelId === channel.id,
    };
  };

  const open = (channel: Channel) => {
    const state = rowState(channel);
    if (state.entry.refusal) {
      store.showToast({ вид: 'служебное', id: `no-enter-${channel.id}`, authorName: channel.name, preview: state.entry.refusal, where: 'канал' });
      return;
    }
    if (state.entry.locked) return;
    if (channel.type === 'voice') joinVoice(channel);
    else store.selectChannel(channel.id);
  };

  const voiceTools = useVoiceRoomTools({ guild, userId, openRoom: open });

  // The entrance sound is skipped by the service for the next entry; then the room opens as a click does.
  const enterQuietly = async (channel: Channel) => {
    const outcome = await запрос('/api/soundboard/entrance/skip', { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ channelId: channel.id }) });
    if (!outcome.ok) {
      const why = текстКодаОтказа(outcome.отказ) ?? текстНеЗагрузилось(outcome);
      store.showToast({ вид: 'служебное', id: `entrance-skip-${channel.id}`, authorName: channel.name, preview: `Не вышло войти без звука: ${why}`, тон: 'отказ' });
      return;
    }
    open(channel);
  };

  const siblingsOf = (channel: Channel) =>
    guild.channels.filter((item) => (item.categoryId ?? null) === (channel.categoryId ?? null) && !item.pinned === !channel.pinned).sort((a, b) => a.position - b.position);
  const moveByKey = (channel: Channel, direction: -1 | 1) => {
    const siblings = siblingsOf(channel);
    const at = siblings.findIndex((item) => item.id === channel.id) + direction;
    if (at < 0 || at >= siblings.length) return;
    setAnnounce(`«${channel.name}» — ${at + 1} из ${siblings.length}`);
    store.moveChannelSoon(channel.id, channel.categoryId ?? null, at);
  };
  const moveCategoryByKey = (category: Category, direction: -1 | 1) => {
    const sorted = [...guild.categories].sort((a, b) => a.position - b.position);
    const at = sorted.findIndex((item) => item.id === category.id) + direction;
    if (at < 0 || at >= sorted.length) return;
    setAnnounce(`«${category.name}» — ${at + 1} из ${sorted.length}`);
    store.reorderCategorySoon(category.id, at);
  };

  const drag = useChannelDrag({
    root: list,
    enabled: manager,
    onDrop: (dragged, target: ChannelDropTarget) => {
      if (dragged.kind === 'category') {
        const from = guild.categories.find((item) => item.id === dragged.id);
        const to = target.kind === 'category' ? guild.categories.find((item) => item.id === target.id) : undefined;
        const index = from && to ? categoryDropIndex(guild.categories, from, to, target.kind === 'category' && target.after) : null;
        if (from && index !== null) void store.reorderCategory(from.id, index);
        return;
      }
      const channel = guild.channels.find((item) => item.id === dragged.id);
      if (!channel) return;
      const place =
        target.kind === 'channel'
          ? (() => {
              const other = guild.channels.find((item) => item.id === target.id);
              return other ? dropIndex(guild.channels, channel, { channel: other, after: target.after }) : null;
            })()
          : target.kind === 'into'
            ? dropIndex(guild.channels, channel, { categoryId: target.categoryId })
            : null;
      if (place) void store.moveChannel(channel.id, place.categoryId, place.index);
    },
  });

  const channelMenu = (channel: Channel, x: number, y: number) => {
    const state = rowState(channel);
    const voice = channel.type === 'voice';
    const items: MenuItem[] = [];
    const hasChat = !(voice && state.entry.locked);
    if (hasChat) items.push({ label: 'Пометить прочитанным', disabled: !state.unread, onClick: () => store.markRead(channel.id) });
    // The read mark stands apart from the rest.
    const first = () => hasChat && items.length === 1;
    if (voice && !state.here) {
      const full = !manager && (channel.userLimit ?? 0) > 0 && state.occupants.length >= (channel.userLimit ?? 0);
      items.push({
        label: 'Войти без звука входа',
        sep: first(),
        disabled: state.entry.locked || !state.entry.mayConnect || state.entry.refusal !== null || full,
        onClick: () => void enterQuietly(channel),
      });
    }
    if (voice && state.occupants.length > 0) {
      items.push({ label: state.folded ? 'Показать участников' : 'Свернуть участников', sep: first(), onClick: () => (voiceStates[channel.id]?.length ?? 0) > 0 && store.toggleCollapsed(channel.id) });
    }
    if (voice && !state.entry.locked) items.push({ label: 'Открыть чат', onClick: () => store.показатьЧатГолосового(channel.id) });
    if (hasChat) {
      items.push(
        ...muteMenuItems({
          targetId: channel.id,
          parentId: guild.id,
          label: 'Заглушить канал',
          mutes,
          levels: muteLevels as Record<string, 'none' | 'all'>,
          setMuteFor: store.setMuteFor,
          unmute: store.unmute,
          sep: true,
        }),
      );
    }
    if (manager) items.push({ label: channel.pinned ? 'Открепить канал' : 'Закрепить канал', sep: true, onClick: () => void store.updateChannel(channel.id, { pinned: !channel.pinned }) });
    items.push({ label: 'Копировать ссылку', sep: !manager, onClick: () => copyLink(guild.id, channel.id) });
    if (manager) {
      items.push(
        { label: 'Переименовать', sep: true, onClick: () => setRenamingChannel(channel.id) },
        {
          label: 'Клонировать канал',
          onClick: async () => {
            const yes = await ConfirmDialog({ title: `Клонировать «${channel.name}»?`, message: 'Скопируются настройки и права канала. Сообщения НЕ копируются — копируется устройство канала, а не то, что в нём сказали.', confirmLabel: 'Клонировать' });
            if (yes) await store.cloneChannel(channel.id);
          },
        },
        { label: 'Настройки канала', onClick: () => openChannelSettings(channel.id) },
      );
      if (channel.type === 'text' && !channel.private) {
        const already = guild.systemChannelId === channel.id;
        items.push({ label: already ? 'Системный канал' : 'Сделать системным', disabled: already, checked: already ? true : undefined, onClick: () => void store.updateGuildMeta(guild.id, { systemChannelId: channel.id }) });
      }
      items.push({
        label: 'Удалить канал',
        danger: true,
        onClick: async () => {
          const yes = await ConfirmDialog({ title: `Удалить канал «${channel.name}»?`, message: 'Сообщения канала будут удалены безвозвратно.', confirmLabel: 'Удалить', danger: true });
          if (yes) await store.removeChannel(channel.id);
        },
      });
    }
    setMenu({ x, y, items, label: channel.name, target: channel.id });
  };

  const categoryMenu = (category: Category, x: number, y: number) => {
    if (!manager) return;
    setMenu({
      x,
      y,
      label: category.name,
      target: category.id,
      items: [
        { label: 'Настройки раздела', onClick: () => openCategorySettings(category.id, 'overview') },
        { label: 'Переименовать', onClick: () => setRenamingCategory(category.id) },
        { label: 'Создать канал', onClick: () => setCreating({ kind: 'channel', categoryId: category.id }) },
        { label: 'Права доступа', onClick: () => openCategorySettings(category.id, 'perms') },
        {
          label: 'Удалить раздел',
          danger: true,
          sep: true,
          onClick: async () => {
            const yes = await ConfirmDialog({
              title: `Удалить раздел «${category.name}»?`,
              message: 'Каналы раздела не удаляются — они станут без раздела. Права раздела перейдут на них, чтобы закрытые каналы не открылись.',
              confirmLabel: 'Удалить',
              danger: true,
            });
            if (yes) await store.removeCategory(category.id);
          },
        },
      ],
    });
  };

  const row = (channel: Channel) => {
    const state = rowState(channel);
    return (
      <ChannelRow
        key={channel.id}
        channel={channel}
        state={state}
        manager={manager}
        ownerId={guild.ownerId}
        admins={admins}
        mayConfigure={manager || managesWebhooks(channel)}
        mayInvite={channel.type === 'voice' && !state.entry.locked && state.entry.mayConnect}
        inviteOpen={inviteOpenFor === channel.id}
        nudge={voiceTools.entry?.channelId === channel.id ? voiceTools.entry : null}
        onInvite={(item, x, y) => toggleVoiceInvite({ channelId: item.id, channelName: item.name, x, y })}
        threads={threadRowsOf(channel)}
        onThread={(item, threadId) => {
          if (current !== item.id) store.selectChannel(item.id);
          void store.openThread(threadId, item.id);
        }}
        onMoreThreads={(item, x, y) => store.openThreadBrowser(item.id, { x, y })}
        occupantTools={voiceTools.tools(channel)}
        voiceDrop={voiceTools.dropFor(channel.id)}
        dragging={drag?.kind === 'channel' && drag.id === channel.id}
        drop={drag?.target?.kind === 'channel' && drag.target.id === channel.id ? (drag.target.after ? 'after' : 'before') : null}
        renaming={renamingChannel === channel.id}
        onOpen={open}
        onStartRename={(item) => setRenamingChannel(item.id)}
        onRename={(item, name) => {
          setRenamingChannel(null);
          if (name) void store.renameChannel(item.id, name);
        }}
        onMove={moveByKey}
        onMenu={channelMenu}
        onFold={(item) => store.toggleCollapsed(item.id)}
        onChat={(item) => store.показатьЧатГолосового(item.id)}
        onSettings={(item) => openChannelSettings(item.id)}
      />
    );
  };

  const block = (item: ChannelBlock) => {
    if (item.kind === 'pinned') {
      return (
        <section key="pinned" className="channel-block" aria-label="Закреплённые">
          <h3 className="channel-subhead">Закреплённые</h3>
          {item.channels.map(row)}
        </section>
      );
    }
    if (item.kind === 'uncategorised') {
      return (
        <div key={UNCATEGORISED} className="channel-block" data-cat-body={UNCATEGORISED}>
          {item.channels.map(row)}
        </div>
      );
    }
    const category = item.category as Category;
    const dropHere = drag?.target;
    return (
      <section key={category.id} className="channel-block">
        <CategoryHeader
          category={category}
          collapsed={item.collapsed}
          manager={manager}
          renaming={renamingCategory === category.id}
          dropInto={dropHere?.kind === 'into' && dropHere.categoryId === category.id}
          dropSide={dropHere?.kind === 'category' && dropHere.id === category.id ? (dropHere.after ? 'after' : 'before') : null}
          onToggle={() => store.toggleCollapsed(category.id)}
          onCreate={() => setCreating({ kind: 'channel', categoryId: category.id })}
          onMenu={(x, y) => categoryMenu(category, x, y)}
          onRenamed={(name) => {
            setRenamingCategory(null);
            if (name) void store.renameCategory(category.id, name);
          }}
          onMove={(direction) => moveCategoryByKey(category, direction)}
        />
        <div className="channel-block-body" data-cat-body={category.id}>
          {item.channels.map(row)}
          {!item.collapsed && item.channels.length === 0 && manager ? (
            <button type="button" className="empty-category" onClick={() => setCreating({ kind: 'channel', categoryId: category.id })}>
              <Plus size={12} aria-hidden="true" /> канал
            </button>
          ) : null}
        </div>
      </section>
    );
  };

  return (
    <nav className="channel-list guild-channels" aria-label={`Каналы сервера ${guild.name}`}>
      <GuildHeader guild={guild} manager={manager} onCreateChannel={() => setCreating({ kind: 'channel', categoryId: null })} onCreateCategory={() => setCreating({ kind: 'category' })} />
      <div className="channel-scroll" ref={list}>
        <GuildBanner key={guild.id} guild={guild} area={list} />
        <BoostBar guild={guild} />
        <GuildEventsButton guildId={guild.id} mayPlan={hasPerm(mask, 'CREATE_EVENTS') || hasPerm(mask, 'MANAGE_EVENTS')} />
        <div className="sr-only" role="status" aria-live="polite">
          {announce}
        </div>
        <div className="channels-heading">
          <h2>Каналы</h2>
          {manager ? (
            <>
              <button type="button" className="row-tool" aria-label="Создать раздел" data-tip="Создать раздел" onClick={() => setCreating({ kind: 'category' })}>
                <FolderSimplePlus size={14} />
              </button>
              <button type="button" className="row-tool" aria-label="Создать канал" data-tip="Создать канал" onClick={() => setCreating({ kind: 'channel', categoryId: null })}>
                <Plus size={14} />
              </button>
            </>
          ) : null}
        </div>
        {blocks.map(block)}
      </div>
      <JumpPills area={list} voice={voiceRooms} />
      {voiceTools.overlay}
      {menu ? <ContextMenu x={menu.x} y={menu.y} items={menu.items} ariaLabel={menu.label} width={248} onClose={() => setMenu(null)} /> : null}
      {creating?.kind === 'channel' ? (
        <CreateChannelDialog
          categories={[...guild.categories].sort((a, b) => a.position - b.position)}
          categoryId={creating.categoryId}
          onCreate={async (name, type, options) => (await store.createChannel(name, type, options))?.ok === true}
          onClose={() => setCreating(null)}
        />
      ) : creating?.kind === 'category' ? (
        <CreateCategoryDialog onCreate={async (name) => (await store.createCategory(name))?.ok === true} onClose={() => setCreating(null)} />
      ) : null}
    </nav>
  );
}

interface CategoryProps {
  category: Category;
  collapsed: boolean;
  manager: boolean;
  renaming: boolean;
  dropInto: boolean;
  dropSide: 'before' | 'after' | null;
  onToggle: () => void;
  onCreate: () => void;
  onMenu: (x: number, y: number) => void;
  onRenamed: (name: string | null) => void;
  onMove: (direction: -1 | 1) => void;
}

function CategoryHeader({ category, collapsed, manager, renaming, dropInto, dropSide, onToggle, onCreate, onMenu, onRenamed, onMove }: CategoryProps) {
  const [value, setValue] = useState(category.name);
  return (
    <div
      className="cat-header"
      data-cat-id={category.id}
      data-drop-into={dropInto ? 'true' : undefined}
      data-drop-cat-before={dropSide === 'before' ? 'true' : undefined}
      data-drop-cat-after={dropSide === 'after' ? 'true' : undefined}
      onContextMenu={(event) => {
        event.preventDefault();
        onMenu(event.clientX, event.clientY);
      }}
    >
      {renaming ? (
        <input
          className="inline-rename"
          aria-label="Название раздела"
          maxLength={100}
          autoFocus
          value={value}
          onChange={(event) => setValue(event.target.value)}
          onBlur={() => onRenamed(value.trim() && value.trim() !== category.name ? value.trim() : null)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') onRenamed(value.trim() && value.trim() !== category.name ? value.trim() : null);
            else if (event.key === 'Escape') onRenamed(null);
          }}
        />
      ) : (
        <button
          type="button"
          className="cat-toggle"
          aria-expanded={!collapsed}
          data-tip={collapsed ? 'Развернуть' : 'Свернуть'}
          onClick={onToggle}
          onKeyDown={(event) => {
            if (!manager || !event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || (event.key !== 'ArrowUp' && event.key !== 'ArrowDown')) return;
            if (!event.currentTarget.matches(':focus-visible')) return;
            event.preventDefault();
            onMove(event.key === 'ArrowUp' ? -1 : 1);
          }}
        >
          {collapsed ? <CaretRight size={10} weight="bold" aria-hidden="true" /> : <CaretDown size={10} weight="bold" aria-hidden="true" />}
          <span>{category.name}</span>
        </button>
      )}
      {manager ? (
        <button type="button" className="row-tool" aria-label={`Создать канал в «${category.name}»`} data-tip="Создать канал в разделе" onClick={onCreate}>
          <Plus size={14} />
        </button>
      ) : null}
    </div>
  );
}
