// One row of the channel list: the channel button with its marks, the voice room's buttons and
// occupants, inline renaming, and Alt+arrows for managers.
import { BellSlash, CaretDown, CaretRight, ChatCircle, Clock, GearSix, Hash, Lock, SpeakerHigh, SpeakerSimpleSlash, SpeakerSimpleHigh, UserPlus } from '@phosphor-icons/react';
import { useState, type KeyboardEvent, type MouseEvent } from 'react';
import type { Channel } from '../../shared/wire/guilds';
import type { VoiceUser } from '../../store';
import { CallTimer } from '../call';
import type { Entry } from '../../shared/entryRules';
import { RoomEventChip } from './GuildEvents';
import { InviteNudge, type NudgeEntry } from './InviteNudge';
import { threadRowLabel } from './channelThreads';
import { slowmodeWords } from '../../shared/slowmodeWords';
import type { OccupantTools } from './useVoiceRoomTools';
import { FoldedFaces, Occupants, VoiceCapacity } from './VoiceRoom';
import { prefetchRoom } from './joinRoom';

export interface RowState {
  entry: Entry;
  active: boolean;
  here: boolean;
  muted: boolean;
  unread: boolean;
  mentioned: boolean;
  count: number;
  occupants: readonly VoiceUser[];
  folded: boolean;
  system: boolean;
  afk: boolean;
}

export interface ThreadRow {
  id: string;
  name: string;
  unread: number;
  mentioned: boolean;
  open: boolean;
}

interface Props {
  channel: Channel;
  /** The user's threads under a text channel, and how many more there are. */
  threads: { shown: ThreadRow[]; more: number };
  state: RowState;
  manager: boolean;
  /** May open this room's settings: a manager, or one who manages its webhooks. */
  mayConfigure: boolean;
  mayInvite: boolean;
  /** This room's invite popup is open. */
  inviteOpen: boolean;
  /** The user's entry into this room, while they are in it. */
  nudge: NudgeEntry | null;
  ownerId: string;
  admins: ReadonlySet<string>;
  occupantTools: OccupantTools;
  /** Whether a person dragged over this room may be dropped here. */
  voiceDrop: 'ok' | 'no' | null;
  dragging: boolean;
  drop: 'before' | 'after' | null;
  renaming: boolean;
  onOpen: (channel: Channel) => void;
  onStartRename: (channel: Channel) => void;
  /** The new name, or null when renaming was given up. */
  onRename: (channel: Channel, name: string | null) => void;
  onMove: (channel: Channel, direction: -1 | 1) => void;
  onMenu: (channel: Channel, x: number, y: number) => void;
  onFold: (channel: Channel) => void;
  onChat: (channel: Channel) => void;
  onSettings: (channel: Channel) => void;
  onInvite: (channel: Channel, x: number, y: number) => void;
  onThread: (channel: Channel, threadId: string) => void;
  onMoreThreads: (channel: Channel, x: number, y: number) => void;
}

const badgeText = (count: number) => (count > 99 ? '99+' : String(count));

function RenameField({ channel, onDone }: { channel: Channel; onDone: (name: string | null) => void }) {
  const [value, setValue] = useState(channel.name);
  return (
    <input
      className="inline-rename"
      aria-label="Название канала"
      maxLength={100}
      value={value}
      autoFocus
      onChange={(event) => setValue(event.target.value)}
      onBlur={() => onDone(value.trim() && value.trim() !== channel.name ? value.trim() : null)}
      onKeyDown={(event) => {
        if (event.key === 'Enter') onDone(value.trim() && value.trim() !== channel.name ? value.trim() : null);
        else if (event.key === 'Escape') onDone(null);
        else return;
        event.preventDefault();
        event.stopPropagation();
      }}
    />
  );
}

export function ChannelRow(props: Props) {
  const { channel, state, manager, dragging, drop, renaming } = props;
  const voice = channel.type === 'voice';
  const live = voice && state.occupants.length > 0;
  const icon = !voice ? (
    <Hash size={20} aria-hidden="true" />
  ) : !state.entry.mayConnect ? (
    <SpeakerSimpleSlash size={20} aria-hidden="true" />
  ) : live ? (
    <span data-tip={state.here ? `Вы в канале «${channel.name}»` : `Идёт разговор в канале «${channel.name}»`}>
      <SpeakerSimpleHigh size={20} weight="fill" aria-hidden="true" />
    </span>
  ) : (
    <SpeakerHigh size={20} aria-hidden="true" />
  );

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (!manager || !event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
    if (!event.currentTarget.matches(':focus-visible')) return;
    event.preventDefault();
    props.onMove(channel, event.key === 'ArrowUp' ? -1 : 1);
  };
  const onContextMenu = (event: MouseEvent) => {
    event.preventDefault();
    props.onMenu(channel, event.clientX, event.clientY);
  };

  return (
    <div
      className="channel-row"
      data-ch-id={channel.id}
      data-voice={voice ? 'true' : undefined}
      data-dragging={dragging ? 'true' : undefined}
      data-drop-before={drop === 'before' ? 'true' : undefined}
      data-drop-after={drop === 'after' ? 'true' : undefined}
      data-voice-drop={props.voiceDrop ?? undefined}
      data-invite-open={props.inviteOpen ? 'true' : undefined}
      onContextMenu={onContextMenu}
    >
      <div className="channel-line">
        {renaming ? (
          <span className="channel channel-editing">
            {icon}
            <RenameField
              channel={channel}
              onDone={(name) => props.onRename(channel, name)}
            />
          </span>
        ) : (
          <button
            type="button"
            className="channel"
            data-nav="channel"
            aria-current={state.active ? 'page' : undefined}
            aria-disabled={state.entry.refusal ? true : undefined}
            data-no-join={voice && state.entry.refusal ? 'true' : undefined}
            data-active={state.active ? 'true' : undefined}
            data-здесь={state.here ? 'true' : undefined}
            data-locked={state.entry.locked ? 'true' : undefined}
            data-muted={state.muted ? 'true' : undefined}
            data-unread={state.unread ? 'true' : undefined}
            data-mentioned={state.mentioned ? 'true' : undefined}
            data-tip={manager ? 'Двойной клик — переименовать' : undefined}
            onClick={() => props.onOpen(channel)}
            onPointerEnter={voice && state.entry.mayConnect && !state.entry.refusal && !state.here ? () => prefetchRoom(channel.id) : undefined}
            onDoubleClick={() => manager && props.onStartRename(channel)}
            onKeyDown={onKeyDown}
          >
            <span className="channel-icon">
              {icon}
              {state.entry.locked || channel.private ? <Lock size={10} weight="fill" className="channel-lock" aria-hidden="true" /> : null}
            </span>
            <span className="channel-name">{channel.name}</span>
            {state.entry.refusal ? <span className="sr-only">, {state.entry.refusal}</span> : null}
            {state.system ? (
              <span className="channel-mark" data-tip="Системный канал: сюда приходят новички, уходы и бусты" aria-hidden="true">
                ⚑
              </span>
            ) : null}
            {state.afk ? (
              <span className="channel-tag" data-tip="Сюда переносит тех, кто долго молчит. Микрофон при этом выключается">
                AFK
              </span>
            ) : null}
            {channel.nsfw ? (
              <span className="channel-tag age" data-tip="Канал для взрослых">
                <span aria-hidden="true">18+</span>
                <span className="sr-only">, канал для взрослых</span>
              </span>
            ) : null}
            {!voice && (channel.slowmode ?? 0) > 0 ? (
              <span className="channel-mark" data-tip={`Медленный режим: одно сообщение раз в ${slowmodeWords(channel.slowmode ?? 0)}`}>
                <Clock size={12} aria-hidden="true" />
              </span>
            ) : null}
            {voice ? <CallTimer channelId={channel.id} className="room-timer" /> : null}
            {voice && !state.entry.locked && !state.entry.refusal ? <VoiceCapacity inside={state.occupants.length} limit={channel.userLimit} /> : null}
            {live && state.folded ? <FoldedFaces people={state.occupants} channelName={channel.name} speaking={props.occupantTools.speaking} /> : null}
            {state.mentioned ? (
              <span className="mention-badge" data-tip="Вас упомянули">
                @
              </span>
            ) : state.muted ? (
              <BellSlash size={14} className="muted-bell" aria-label="Уведомления выключены" />
            ) : state.unread && state.count > 0 ? (
              <span className="unread-badge">{badgeText(state.count)}</span>
            ) : null}
          </button>
        )}
        {voice ? (
          <span className="channel-tools">
            {live ? (
              <button type="button" className="row-tool" aria-label={`${state.folded ? 'Показать' : 'Свернуть'} участников «${channel.name}»`} data-tip={state.folded ? 'Показать участников' : 'Свернуть участников'} onClick={() => props.onFold(channel)}>
                {state.folded ? <CaretRight size={12} /> : <CaretDown size={12} />}
              </button>
            ) : null}
            {!state.entry.locked ? (
              <button type="button" className="row-tool" aria-label={`Открыть чат канала «${channel.name}»`} data-tip="Открыть чат" onClick={() => props.onChat(channel)}>
                <ChatCircle size={14} />
              </button>
            ) : null}
            {props.mayInvite ? (
              <button
                type="button"
                className="row-tool"
                aria-label={`Пригласить в «${channel.name}»`}
                aria-expanded={props.inviteOpen}
                data-tip="Пригласить"
                onClick={(event) => {
                  const rect = event.currentTarget.getBoundingClientRect();
                  props.onInvite(channel, rect.left, rect.bottom + 4);
                }}
              >
                <UserPlus size={14} />
              </button>
            ) : null}
            {props.mayConfigure ? (
              <button type="button" className="row-tool" aria-label={`Настройки канала «${channel.name}»`} data-tip="Настройки канала" onClick={() => props.onSettings(channel)}>
                <GearSix size={14} />
              </button>
            ) : null}
          </span>
        ) : null}
        {voice ? <RoomEventChip guildId={channel.guildId} channelId={channel.id} /> : null}
      </div>
      {live && !state.folded ? <Occupants people={state.occupants} ownerId={props.ownerId} admins={props.admins} {...props.occupantTools} /> : null}
      {!voice && !state.entry.locked && props.threads.shown.length > 0 ? (
        <ul className="channel-threads">
          {props.threads.shown.map((thread) => (
            <li key={thread.id}>
              <button
                type="button"
                className="channel-thread"
                data-active={thread.open ? 'true' : undefined}
                data-unread={thread.unread > 0 ? 'true' : undefined}
                aria-label={threadRowLabel(thread, channel.name, thread.unread > 0, thread.mentioned)}
                onClick={() => props.onThread(channel, thread.id)}
              >
                <span className="channel-thread-name">{thread.name}</span>
                {thread.mentioned ? <span className="mention-badge">@</span> : thread.unread > 0 ? <span className="unread-badge">{badgeText(thread.unread)}</span> : null}
              </button>
            </li>
          ))}
          {props.threads.more > 0 ? (
            <li>
              <button
                type="button"
                className="channel-thread channel-thread-more"
                onClick={(event) => {
                  const rect = event.currentTarget.getBoundingClientRect();
                  props.onMoreThreads(channel, rect.left, rect.bottom + 4);
                }}
              >
                ещё {props.threads.more}
              </button>
            </li>
          ) : null}
        </ul>
      ) : null}
      {props.nudge ? (
        <InviteNudge key={`${props.nudge.channelId}:${props.nudge.joinedAt}`} entry={props.nudge} alone={state.occupants.every((person) => person.id === props.occupantTools.me)} onInvite={(x, y) => props.onInvite(channel, x, y)} />
      ) : null}
    </div>
  );
}
