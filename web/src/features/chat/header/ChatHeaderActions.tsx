// The buttons at the right of the chat header: notifications (the bell), message search and pinned
// messages; on phones one "Действия чата" sheet holds them all. Opening one closes the others.
import { Bell, BellSlash, DotsThreeVertical, MagnifyingGlass, PushPin, UserCircle, UsersThree } from '@phosphor-icons/react';
import { useEffect, useRef, useState } from 'react';
import { ContextMenu } from '../../menus';
import { ЗнакВетки } from '../threads/ThreadGlyph';
import { muteMenuItems } from '../../menus';
import type { MenuItem } from '../../menus';
import * as store from '../../../store';
import { notificationLevel } from '../../../store/chat';

export type HeaderPanel = 'bell' | 'search' | 'pins' | null;

export interface ChatHeaderActionsProps {
  channelId: string;
  guildId: string | null;
  /** A conversation: a direct one or a group. */
  conversation: 'dm' | 'group' | null;
  безЛупы?: boolean;
  narrow: boolean;
  open: HeaderPanel;
  onOpen: (panel: HeaderPanel, at?: { x: number; y: number }) => void;
  onMembers?: () => void;
  /** Whether the members column is on screen, for the desktop toggle's pressed state. */
  membersShown?: boolean;
  /** The channel's thread browser, opened under the given point. */
  onThreads?: (at: { x: number; y: number }) => void;
}

/** The bell's words: which mute holds, or the server's quiet level. */
export function bellLabel(input: { muted: boolean; quiet: boolean; conversation: 'dm' | 'group' | null }): string {
  if (input.muted) return input.conversation === 'group' ? 'Группа заглушена' : input.conversation === 'dm' ? 'Переписка заглушена' : 'Канал заглушён';
  if (input.quiet) return 'Сервер заглушён';
  return 'Параметры уведомлений';
}

function useBell(channelId: string, guildId: string | null, conversation: ChatHeaderActionsProps['conversation']) {
  const mutes = store.useApp((state) => state.mutes);
  const levels = store.useApp((state) => state.muteLevels);
  const level = store.useApp((state) => notificationLevel(state, channelId, guildId));
  const guildLevel = store.useApp((state) => (guildId ? notificationLevel(state, guildId) : 'all'));
  const muted = channelId in mutes && store.isActiveMute(mutes[channelId]);
  const quiet = muted || level === 'none' || (guildId !== null && guildLevel === 'none' && levels[channelId] !== 'all');
  const items: MenuItem[] = muteMenuItems({
    targetId: channelId,
    parentId: guildId,
    label: conversation === 'group' ? 'Заглушить группу' : conversation === 'dm' ? 'Заглушить' : 'Заглушить канал',
    mutes,
    levels: levels as Record<string, 'none' | 'all'>,
    setMuteFor: store.setMuteFor,
    unmute: store.unmute,
    dm: conversation !== null,
  });
  return { label: bellLabel({ muted, quiet, conversation }), quiet, items };
}

/** Under the button's right end; a button that is not shown places it at the top right. */
function below(element: HTMLElement | null): { x: number; y: number } {
  const box = element?.getBoundingClientRect();
  return box && box.width > 0 ? { x: box.right, y: box.bottom + 6 } : { x: window.innerWidth - 8, y: 64 };
}

export function ChatHeaderActions({ channelId, guildId, conversation, безЛупы = false, narrow, open, onOpen, onMembers, membersShown = false, onThreads }: ChatHeaderActionsProps) {
  const pinCount = store.useApp((state) => state.pins[channelId]?.length ?? 0);
  const bell = useBell(channelId, guildId, conversation);
  const pinsButton = useRef<HTMLButtonElement>(null);
  const toolsButton = useRef<HTMLButtonElement>(null);
  const [sheet, setSheet] = useState<{ x: number; y: number } | null>(null);
  const [bellAt, setBellAt] = useState<{ x: number; y: number } | null>(null);
  const membersLabel = conversation === 'dm' ? 'Профиль пользователя' : 'Участники';

  // The frame's shortcuts reach the tools button on phones.
  useEffect(() => {
    const tools = toolsButton.current;
    if (!tools) return;
    const onShortcut = (event: Event) => {
      const detail = (event as CustomEvent<{ id?: string; сделано?: boolean }>).detail;
      if (detail?.id === 'search' && !безЛупы) onOpen('search');
      else if (detail?.id === 'pins') onOpen('pins', below(tools));
      else return;
      detail.сделано = true;
      setSheet(null);
    };
    const onDetails = () => tools.click();
    tools.addEventListener('quoval:клавиша', onShortcut);
    window.addEventListener('quoval:chat-details', onDetails);
    return () => {
      tools.removeEventListener('quoval:клавиша', onShortcut);
      window.removeEventListener('quoval:chat-details', onDetails);
    };
  }, [безЛупы, onOpen, narrow]);

  if (narrow) {
    const items: MenuItem[] = [
      ...(onMembers ? [{ label: membersLabel, onClick: onMembers }] : []),
      ...(onThreads ? [{ label: 'Ветки', onClick: () => onThreads(below(toolsButton.current)) }] : []),
      { label: 'Поиск по сообщениям', onClick: () => onOpen('search') },
      { label: 'Закреплённые сообщения', trailing: pinCount > 0 ? String(pinCount) : undefined, onClick: () => onOpen('pins', below(toolsButton.current)) },
      ...bell.items.map((item, index) => (index === 0 ? { ...item, sep: true } : item)),
    ];
    return (
      <div className="chat-actions">
        {безЛупы ? null : (
          <button type="button" className="icon-button" aria-label="Поиск по сообщениям" onClick={() => onOpen(open === 'search' ? null : 'search')}>
            <MagnifyingGlass size={20} />
          </button>
        )}
        <button ref={toolsButton} type="button" className="icon-button" aria-label="Действия чата" data-shortcut-tools={безЛупы ? 'pins' : 'search pins'} onClick={(event) => setSheet(sheet ? null : below(event.currentTarget))}>
          <DotsThreeVertical size={20} />
        </button>
        {sheet ? <ContextMenu x={sheet.x - 240} y={sheet.y} width={240} items={items} ariaLabel="Действия чата" header="Действия чата" onClose={() => setSheet(null)} /> : null}
      </div>
    );
  }

  return (
    <div className="chat-actions">
      {onThreads ? (
        <button type="button" className="icon-button" aria-label="Ветки" data-tip="Ветки" onClick={(event) => onThreads(below(event.currentTarget))}>
          <ЗнакВетки />
        </button>
      ) : null}
      <button type="button" className="icon-button" aria-label={bell.label} data-tip={bell.label} aria-expanded={open === 'bell'} onClick={(event) => {
          setBellAt(below(event.currentTarget));
          onOpen(open === 'bell' ? null : 'bell');
        }}>
        {bell.quiet ? <BellSlash size={20} /> : <Bell size={20} />}
      </button>
      {onMembers ? (
        <button type="button" className="icon-button" aria-label={membersLabel} data-tip={conversation === 'dm' ? 'Показать или скрыть профиль' : 'Показать или скрыть участников'} data-shortcut="members" aria-pressed={membersShown} onClick={onMembers}>
          {conversation === 'dm' ? <UserCircle size={20} /> : <UsersThree size={20} />}
        </button>
      ) : null}
      {безЛупы ? null : (
        <button type="button" className="icon-button" aria-label="Поиск по сообщениям" data-tip="Поиск по сообщениям" data-shortcut="search" aria-pressed={open === 'search'} onClick={() => onOpen(open === 'search' ? null : 'search')}>
          <MagnifyingGlass size={20} />
        </button>
      )}
      <button
        ref={pinsButton}
        type="button"
        className="icon-button chat-pins-button"
        aria-label="Закреплённые сообщения"
        data-tip="Закреплённые сообщения"
        data-shortcut="pins"
        data-pins-button=""
        aria-expanded={open === 'pins'}
        onClick={() => onOpen(open === 'pins' ? null : 'pins', below(pinsButton.current))}
      >
        <PushPin size={20} weight={open === 'pins' || pinCount > 0 ? 'fill' : 'regular'} />
        {pinCount > 0 ? <span className="chat-pins-count">{pinCount}</span> : null}
      </button>
      {open === 'bell' && bellAt ? (
        <ContextMenu x={bellAt.x - 240} y={bellAt.y} width={240} items={bell.items} ariaLabel="Параметры уведомлений" header="Параметры уведомлений" onClose={() => onOpen(null)} />
      ) : null}
    </div>
  );
}
