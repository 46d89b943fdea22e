// An open thread beside its channel (a full-screen sheet on phones): the head with membership,
// notifications, members and actions, the state line, the thread's chat with its intro.
import { Bell, BellSlash, DotsThreeVertical, LockSimple, Users, X } from '@phosphor-icons/react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useNarrow } from '../../../kit/narrow';
import { ConfirmDialog } from '../../../kit/confirm';
import { ContextMenu } from '../../menus';
import type { MenuItem } from '../../menus';
import { muteMenuItems } from '../../menus';
import { threadNameSchema } from '../../../shared/wire/chat';
import { timeAgo } from '../../../shared/timeTexts';
import { THREAD_LIMITS } from '../../../shared/limits';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { notificationLevel } from '../../../store/chat';
import type { ThreadRecord } from '../../../store/threads';
import { ChatView } from '../ChatView';
import { ThreadMembers } from './ThreadMembers';
import { ThreadSettingsModal } from './ThreadSettingsModal';
import { ЗнакВетки } from './ThreadGlyph';
import { isArchived, threadRights, useParentMask, type ThreadRights } from './threadRights';
import { attachEdgeClose } from './edgeSwipe';
import { focusAfterThread } from './focusReturn';
import { useSheetHistory } from './sheetHistory';
import { useThreadAnnouncement } from './threadAnnouncer';
import { rootPreviewText, useRootMessage } from './rootMessage';
import './threads.css';

export const threadAddress = (thread: ThreadRecord): string => new URL(`/channels/${thread.guildId}/${thread.parentId}?thread=${encodeURIComponent(thread.id)}`, location.origin).href;

function stateLine(thread: ThreadRecord, rights: ThreadRights): string | null {
  if (thread.locked) return 'Ветка заблокирована — писать в ней могут только модераторы';
  if (isArchived(thread)) return thread.joined && rights.write ? 'Ветка в архиве. Новое сообщение вернёт её' : 'Ветка в архиве';
  return null;
}

function Intro({ thread, parentName }: { thread: ThreadRecord; parentName: string }) {
  const owner = store.useApp((state) => (thread.ownerId ? state.guild?.members.find((member) => member.steamId64 === thread.ownerId) : undefined));
  const root = useRootMessage(thread);
  const ownerName = thread.ownerId ? (owner?.nickname || owner?.name || 'участник') : null;
  const created = typeof thread.createdAt === 'string' ? thread.createdAt : null;
  return (
    <div className="thread-intro">
      <span className="thread-intro-glyph">
        <ЗнакВетки size={28} />
      </span>
      <p className="thread-intro-name">{thread.name}</p>
      <p>
        {ownerName ? `Ветку начал(а) ${ownerName}` : 'Автор ветки удалён'} в #{parentName} ·{' '}
        {created ? <time title={new Date(created).toLocaleString('ru-RU')}>{timeAgo(created)}</time> : null}
      </p>
      {root === 'loading' ? (
        <div className="thread-root-loading" role="status" aria-label="Загружаем исходное сообщение">
          <span className="skeleton-bar" aria-hidden="true" />
        </div>
      ) : root && 'failed' in root ? (
        <p className="thread-root-gone" role="alert">
          {root.failed}
        </p>
      ) : root ? (
        <button type="button" className="thread-root" aria-label={`Исходное сообщение от ${root.authorName} в #${parentName}. Перейти к нему`} onClick={() => store.requestJump(thread.parentId, root.id)}>
          <strong>{root.authorName}</strong> <time dateTime={root.createdAt}>{timeAgo(root.createdAt)}</time> <span>{rootPreviewText(root)}</span>
        </button>
      ) : root === null ? (
        <p className="thread-root-gone">{thread.hasRootMessage === true ? 'Исходное сообщение удалено' : 'Исходное сообщение недоступно'}</p>
      ) : null}
    </div>
  );
}

function NameHeading({ thread, canRename }: { thread: ThreadRecord; canRename: boolean }) {
  const [editing, setEditing] = useState<string | null>(null);
  if (editing === null) {
    return (
      <h2 className="thread-name" onDoubleClick={() => (canRename ? setEditing(thread.name) : undefined)}>
        {thread.name}
      </h2>
    );
  }
  const save = () => {
    const parsed = threadNameSchema.safeParse(editing);
    if (parsed.success && parsed.data !== thread.name) void store.patchThread(thread.id, { name: parsed.data });
    setEditing(null);
  };
  return (
    <input
      className="thread-name-field"
      aria-label="Название ветки"
      autoFocus
      maxLength={THREAD_LIMITS.name}
      value={editing}
      onChange={(event) => setEditing(event.target.value)}
      onBlur={save}
      onKeyDown={(event) => {
        if (event.key === 'Enter') save();
        if (event.key === 'Escape') {
          event.stopPropagation();
          setEditing(null);
        }
      }}
    />
  );
}

function useActions(thread: ThreadRecord, rights: ThreadRights, openSettings: () => void): { items: MenuItem[]; busy: boolean } {
  const [busy, setBusy] = useState(false);
  const once = (work: () => Promise<unknown>) => async () => {
    if (busy) return;
    setBusy(true);
    try {
      await work();
    } finally {
      setBusy(false);
    }
  };
  const archived = isArchived(thread);
  const items: MenuItem[] = [
    thread.joined
      ? { label: 'Выйти из ветки', disabled: busy, onClick: once(() => store.leaveThread(thread.id)) }
      : { label: 'Вступить в ветку', disabled: busy || archived, onClick: once(() => store.joinThread(thread.id)) },
    {
      label: 'Скопировать ссылку',
      onClick: () =>
        void navigator.clipboard
          ?.writeText(threadAddress(thread))
          .then(() => store.showToast({ id: `thread-link-${thread.id}`, authorName: 'Ссылка на ветку', preview: 'Ссылка скопирована' }))
          .catch(() => undefined),
    },
  ];
  if (rights.edit) {
    items.push({ label: 'Настройки ветки', disabled: busy, onClick: openSettings });
    items.push(
      archived
        ? { label: 'Вернуть из архива', disabled: busy || (thread.locked === true && !rights.manage), onClick: once(() => store.patchThread(thread.id, { archived: false })) }
        : { label: 'Закрыть ветку', hint: 'Уйдёт в архив; новое сообщение вернёт её', disabled: busy, onClick: once(() => store.patchThread(thread.id, { archived: true })) },
    );
  }
  if (rights.manage) {
    items.push(
      thread.locked
        ? { label: 'Разблокировать ветку', disabled: busy, onClick: once(() => store.patchThread(thread.id, { locked: false })) }
        : { label: 'Заблокировать ветку', hint: 'Писать смогут только модераторы', disabled: busy, onClick: once(() => store.patchThread(thread.id, { locked: true })) },
    );
    items.push({
      label: 'Удалить ветку',
      danger: true,
      sep: true,
      disabled: busy,
      onClick: once(async () => {
        const yes = await ConfirmDialog({ title: 'Удалить ветку?', message: `Ветка «${thread.name}» и все её сообщения будут удалены. Отменить это нельзя.`, confirmLabel: 'Удалить', danger: true });
        if (yes) await store.deleteThread(thread.id);
      }),
    });
  }
  return { items, busy };
}

function NotifyButton({ thread }: { thread: ThreadRecord }) {
  const [at, setAt] = useState<{ x: number; y: number } | null>(null);
  const mutes = store.useApp((state) => state.mutes);
  const levels = store.useApp((state) => state.muteLevels);
  const level = store.useApp((state) => notificationLevel(state, thread.id, thread.guildId));
  const muted = thread.id in mutes && store.isActiveMute(mutes[thread.id]);
  const label = muted ? 'Ветка заглушена' : level === 'none' ? 'Уведомления ветки выключены' : 'Уведомления ветки';
  const items = muteMenuItems({ targetId: thread.id, parentId: thread.parentId, label: 'Заглушить ветку', mutes, levels: levels as Record<string, 'none' | 'all'>, setMuteFor: store.setMuteFor, unmute: store.unmute });
  return (
    <>
      <button
        type="button"
        className="icon-button"
        aria-label={label}
        data-tip={label}
        onClick={(event) => {
          const box = event.currentTarget.getBoundingClientRect();
          setAt({ x: box.right - 240, y: box.bottom + 6 });
        }}
      >
        {muted || level === 'none' ? <BellSlash size={18} /> : <Bell size={18} />}
      </button>
      {at ? <ContextMenu x={at.x} y={at.y} width={240} items={items} ariaLabel="Уведомления ветки" header="Уведомления ветки" onClose={() => setAt(null)} /> : null}
    </>
  );
}

export function ThreadPanel() {
  const id = store.useApp((state) => state.веткаСправа);
  const parentId = store.useApp((state) => state.threadParentId);
  const thread = store.useApp((state) => (id ? state.threads[id] : undefined));
  const error = store.useApp((state) => state.threadError);
  const parentName = store.useApp((state) => state.guild?.channels.find((channel) => channel.id === parentId)?.name ?? 'канал');
  const userId = useSession((state) => state.user?.steamId64);
  const mask = useParentMask(parentId);
  const rights = threadRights(mask, thread, userId);
  const [menuAt, setMenuAt] = useState<{ x: number; y: number } | null>(null);
  const [membersOpen, setMembersOpen] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const narrow = useNarrow();
  const openSettings = useCallback(() => setSettingsOpen(true), []);
  const actions = useActions(thread ?? ({ id: '', parentId: '', guildId: '', name: '' } as ThreadRecord), rights, openSettings);
  const panel = useRef<HTMLElement>(null);
  const spoken = useThreadAnnouncement(id ?? '', userId);
  useSheetHistory(narrow && id ? `thread:${id}` : null, store.closeThread, thread ? threadAddress(thread) : null);
  useSheetHistory(narrow && id && membersOpen ? `thread-members:${id}` : null, () => setMembersOpen(false));
  useEffect(() => {
    const element = panel.current;
    if (!narrow || !element) return;
    return attachEdgeClose(element, store.closeThread);
  }, [narrow, id]);
  useEffect(() => {
    if (!id || !parentId) return;
    return () => {
      // Only a real close moves focus; another thread taking the panel keeps it there.
      if (store.useApp.getState().веткаСправа !== null) return;
      const active = document.activeElement;
      if (active && active !== document.body && active.isConnected) return;
      setTimeout(() => focusAfterThread(id, parentId), 0);
    };
  }, [id, parentId]);

  if (!id) return null;
  const archived = thread ? isArchived(thread) : false;
  const line = thread ? stateLine(thread, rights) : null;
  return (
    <aside ref={panel} className="thread-panel" aria-label={thread ? `Ветка «${thread.name}»` : 'Ветка'} data-sheet={narrow ? '' : undefined}>
      <div className="sr-only" aria-live="polite">
        {spoken}
      </div>
      <header className="thread-head">
        {thread?.locked ? <LockSimple size={20} aria-hidden="true" /> : <ЗнакВетки />}
        {thread ? <NameHeading thread={thread} canRename={rights.edit} /> : <h2 className="thread-name">Загружаем ветку…</h2>}
        {thread && !thread.joined && !archived ? (
          <button type="button" className="button secondary small" onClick={() => void store.joinThread(thread.id)}>
            Вступить
          </button>
        ) : null}
        {thread ? <NotifyButton thread={thread} /> : null}
        {thread && !narrow ? (
          <button type="button" className="icon-button thread-count" aria-label={`Участники: ${thread.memberCount ?? 0}`} aria-expanded={membersOpen} onClick={() => setMembersOpen(!membersOpen)}>
            <Users size={18} /> {thread.memberCount ?? 0}
          </button>
        ) : null}
        {thread ? (
          <button
            type="button"
            className="icon-button"
            aria-label="Действия ветки"
            onClick={(event) => {
              const box = event.currentTarget.getBoundingClientRect();
              setMenuAt({ x: box.right - 248, y: box.bottom + 6 });
            }}
          >
            <DotsThreeVertical size={18} />
          </button>
        ) : null}
        <button type="button" className="icon-button" aria-label={narrow ? 'Закрыть ветку и вернуться в канал' : 'Закрыть ветку'} onClick={() => store.closeThread()}>
          <X size={18} />
        </button>
      </header>
      {line ? <p className="thread-state">{line}</p> : null}
      {error ? (
        <p className="thread-error" role="alert">
          {error}
        </p>
      ) : null}
      {thread && membersOpen ? <ThreadMembers thread={thread} rights={rights} onClose={() => setMembersOpen(false)} /> : null}
      {thread && parentId ? (
        <ChatView key={thread.id} headless channelId={thread.id} channelName={thread.name} threadParentId={parentId} composerBlocked={!rights.write} intro={<Intro thread={thread} parentName={parentName} />} />
      ) : null}
      {menuAt && thread ? (
        <ContextMenu
          x={menuAt.x}
          y={menuAt.y}
          width={248}
          ariaLabel="Действия ветки"
          items={narrow ? [{ label: `Участники · ${thread.memberCount ?? 0}`, onClick: () => setMembersOpen(true) }, ...actions.items] : actions.items}
          onClose={() => setMenuAt(null)}
        />
      ) : null}
      {settingsOpen && thread ? <ThreadSettingsModal thread={thread} rights={rights} onClose={() => setSettingsOpen(false)} /> : null}
    </aside>
  );
}
