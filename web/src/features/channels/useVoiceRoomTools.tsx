// What the channel list needs for the people in its voice rooms: their rows' live state, who may be
// dragged and where to, the floating label of a drag, and the voice member menu.
import { useEffect, useMemo, useState, useSyncExternalStore, type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { memberLook, type AuthorLook } from '../chat';
import { Avatar } from '../../kit/Avatar';
import { mayMoveBetweenRooms } from '../members';
import { voiceMemberMenu } from '../members';
import { ContextMenu } from '../menus';
import type { MenuItem } from '../menus';
import type { Channel, GuildDetail } from '../../shared/wire/guilds';
import * as store from '../../store';
import { useVoice } from '../../store/voice';
import { entryOf, managesChannels } from '../../shared/entryRules';
import { joinVoice } from './joinRoom';
import { useVoiceDrag, type DraggedPerson } from './useVoiceDrag';
import type { OwnLive } from './VoiceRoom';
import { dropRefusal } from './voiceDrop';
import { watchShare } from '../call';

export interface OccupantTools {
  me: string | undefined;
  own: OwnLive | null;
  speaking: ReadonlySet<string>;
  nameOf: (person: store.VoiceUser) => string;
  lookOf: (person: store.VoiceUser) => AuthorLook;
  mayDrag: (person: store.VoiceUser) => boolean;
  onDragStart: (event: ReactPointerEvent<HTMLElement>, person: store.VoiceUser) => void;
  onMenu: (event: ReactMouseEvent, person: store.VoiceUser) => void;
  onWatch: (person: store.VoiceUser) => void;
}

interface Inputs {
  guild: GuildDetail;
  userId: string | undefined;
  /** Opens a room as a click on its row does, refusals included. */
  openRoom: (channel: Channel) => void;
}

type Menu = { x: number; y: number; items: MenuItem[]; footer: ReactNode; header: string };

function useOwnCall(userId: string | undefined) {
  const channelId = useVoice((state) => (state.connected && state.kind === 'channel' ? state.channelId : null));
  const selfMuted = useVoice((state) => state.selfMuted);
  const selfDeafened = useVoice((state) => state.selfDeafened);
  const participants = useVoice((state) => state.participants);
  const joinedAt = useVoice((state) => state.joinedAt);
  return useMemo(() => {
    const local = participants.find((participant) => participant.isLocal);
    const speaking = new Set(participants.filter((participant) => participant.speaking).map((participant) => (participant.isLocal && userId ? userId : participant.identity)));
    // The user's own tile state: deafened counts as muted too.
    const own: OwnLive = { muted: selfMuted || selfDeafened, deafened: selfDeafened, sharing: local?.sharingScreen ?? false, cam: local?.camOn ?? false };
    return { channelId, speaking, own, entry: channelId ? { channelId, joinedAt } : null };
  }, [channelId, selfMuted, selfDeafened, participants, userId, joinedAt]);
}

const subscribeLooks = (listener: () => void) => {
  const stops = [store.avatarFrames.subscribe(listener), store.nameStyles.subscribe(listener)];
  return () => stops.forEach((stop) => stop());
};
const looksVersion = () => `${store.avatarFrames.версия()}:${store.nameStyles.версия()}`;

export function useVoiceRoomTools({ guild, userId, openRoom }: Inputs) {
  const call = useOwnCall(userId);
  // Re-renders when the frame or name-style cache learns something new.
  useSyncExternalStore(subscribeLooks, looksVersion);
  const [menu, setMenu] = useState<Menu | null>(null);
  useEffect(() => (menu ? store.whenNavigating(() => setMenu(null)) : undefined), [menu]);

  const memberOf = (id: string) => guild.members.find((member) => member.steamId64 === id);
  const nameOf = (person: { id: string; name: string }) => memberOf(person.id)?.nickname?.trim() || person.name;
  const lookOf = (person: store.VoiceUser) =>
    memberLook(memberOf(person.id) ?? null, { name: person.name, avatar: person.avatar, frame: person.frame, nameStyle: person.nameStyle }, { frame: store.avatarFrames.get(person.id), nameStyle: store.nameStyles.get(person.id) });
  const roomOf = (id: string) => guild.channels.find((channel) => channel.id === id && channel.type === 'voice');

  const refusalFor = (person: DraggedPerson, channelId: string): string | null => {
    const room = roomOf(channelId);
    const occupants = store.useApp.getState().voiceStates[channelId] ?? [];
    const self = person.id === userId;
    const entry = self && room ? entryOf(room, { guild, manager: managesChannels(guild, userId), timeoutUntil: userId ? store.useApp.getState().timeouts[userId] : undefined, occupants, userId, now: Date.now() }) : null;
    return dropRefusal({ self, room, entry, occupants: occupants.length });
  };

  const openMenu = (person: store.VoiceUser | DraggedPerson, channelId: string, x: number, y: number) => {
    if (!userId) return;
    const record = 'srvMuted' in person ? person : (store.useApp.getState().voiceStates[channelId] ?? []).find((item) => item.id === person.id);
    if (!record) return;
    const built = voiceMemberMenu(record, channelId, userId);
    setMenu({ x, y, items: built.items, footer: built.footer, header: nameOf(record) });
  };

  const drag = useVoiceDrag({
    refusalFor,
    categoryCollapsed: (id) => store.useApp.getState().collapsed.includes(id),
    toggleCategory: store.toggleCollapsed,
    onDrop: (person, channelId) => {
      const room = roomOf(channelId);
      if (!room) return;
      if (person.id === userId) joinVoice(room);
      else void store.moveToVoice(person.fromChannelId, person.id, channelId);
    },
    onRefused: (_person, channelId, reason) =>
      store.showToast({ вид: 'служебное', id: `no-enter-${channelId}`, authorName: roomOf(channelId)?.name ?? 'Канал', preview: reason, where: 'канал' }),
    onTouchMenu: (person, x, y) => openMenu(person, person.fromChannelId, x, y),
  });

  const tools = (channel: Channel): OccupantTools => ({
    me: userId,
    own: call.channelId === channel.id ? call.own : null,
    speaking: call.speaking,
    nameOf,
    lookOf,
    mayDrag: (person) => !!userId && (person.id === userId || mayMoveBetweenRooms(guild, userId, memberOf(person.id), person.id)),
    onDragStart: (event, person) => drag.begin(event, { id: person.id, name: nameOf(person), avatar: person.avatar ?? null, fromChannelId: channel.id }),
    onMenu: (event, person) => openMenu(person, channel.id, event.clientX, event.clientY),
    onWatch: (person) => watchShare(channel.id, person.id, userId ?? null, () => openRoom(channel)),
  });

  const view = drag.view;
  const dropFor = (channelId: string): 'ok' | 'no' | null => (view?.targetId === channelId ? (view.refusal ? 'no' : 'ok') : null);
  const target = view?.targetId ? roomOf(view.targetId) : undefined;
  const overlay = (
    <>
      {view
        ? createPortal(
            <div className="voice-drag-ghost" role="status" aria-live="polite" style={{ left: view.x + 14, top: view.y + 10 }}>
              <Avatar name={view.person.name} seed={view.person.id} src={view.person.avatar} size={20} />
              <span className="voice-drag-name">{view.person.name}</span>
              {view.targetId ? <span className="voice-drag-where">{view.refusal ?? `→ ${target?.name ?? ''}`}</span> : null}
            </div>,
            document.body,
          )
        : null}
      {menu ? <ContextMenu x={menu.x} y={menu.y} items={menu.items} footer={menu.footer} header={menu.header} ariaLabel={menu.header} onClose={() => setMenu(null)} /> : null}
    </>
  );
  return { tools, dropFor, overlay, entry: call.entry };
}
