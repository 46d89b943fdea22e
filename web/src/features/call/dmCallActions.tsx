// The conversation call's row that brings people in: ringing the other person of a one-to-one call
// again, or inviting into a group call.
import { PhoneCall, UserPlus } from '@phosphor-icons/react';
import { useMemo } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useSession } from '../../services/session/useSession';
import type { DmSummary, Member } from '../../shared/wire/people';
import * as store from '../../store';
import { useVoice } from '../../store/voice';
import type { MenuItem } from '../menus';

export interface DmCallActions {
  переписка?: DmSummary;
  собеседник?: Member;
  позвонить?: () => void;
  почему?: string;
  строка?: MenuItem;
}

export interface DmCallInput {
  dm: DmSummary | undefined;
  isGuildCall: boolean;
  me: string | null;
  blocked: readonly Record<string, unknown>[];
  ringing: Readonly<Record<string, unknown>> | undefined;
  inCall: ReadonlySet<string>;
  openInvite: () => void;
  ringAgain: (conversationId: string, memberId: string) => void;
}

const ICON = 16;

export function dmCallActions({ dm, isGuildCall, me, blocked, ringing, inCall, openInvite, ringAgain }: DmCallInput): DmCallActions {
  if (isGuildCall || !dm) return {};
  if (dm.type === 'group') return { переписка: dm, строка: { label: 'Позвать в звонок', icon: <UserPlus size={ICON} />, onClick: openInvite } };
  const other = dm.members.find((member) => member.steamId64 !== me);
  if (!other) return { переписка: dm };
  const id = other.steamId64;
  const почему = blocked.some((entry) => entry.steamId64 === id) ? 'Вы заблокировали этого человека' : ringing && id in ringing ? 'Уже звоним' : undefined;
  if (inCall.has(id)) return { переписка: dm, собеседник: other, почему };
  const позвонить = почему === undefined ? () => ringAgain(dm.id, id) : undefined;
  return {
    переписка: dm,
    собеседник: other,
    позвонить,
    почему,
    строка: { label: 'Позвонить ещё раз', icon: <PhoneCall size={ICON} />, disabled: позвонить === undefined, hint: почему, onClick: позвонить },
  };
}

const NO_PEOPLE: readonly store.VoiceUser[] = [];
const ringAgain = (conversationId: string, memberId: string) => void store.позвонитьЕщё(conversationId, memberId);

/** Who is in the call: the conversation's roster, and the room's participants while the user is in it. */
function useInCall(conversationId: string | null): ReadonlySet<string> {
  const roster = store.useApp((state) => (conversationId ? (state.voiceStates[conversationId] ?? NO_PEOPLE) : NO_PEOPLE));
  const room = useVoice(useShallow((state) => (conversationId && state.connected && state.channelId === conversationId ? state.participants.map((participant) => participant.identity) : [])));
  return useMemo(() => new Set([...roster.map((person) => person.id), ...room]), [roster, room]);
}

export function useDmCallActions(conversationId: string | null, isGuildCall: boolean, openInvite: () => void): DmCallActions {
  const me = useSession((state) => state.user?.steamId64 ?? null);
  const dm = store.useApp((state) => (conversationId ? state.dms.find((item) => item.id === conversationId) : undefined));
  const blocked = store.useApp((state) => state.blocked);
  const ringing = store.useApp((state) => (conversationId ? state.звоним[conversationId] : undefined));
  const inCall = useInCall(conversationId);
  return useMemo(() => dmCallActions({ dm, isGuildCall, me, blocked, ringing, inCall, openInvite, ringAgain }), [dm, isGuildCall, me, blocked, ringing, inCall, openInvite]);
}
