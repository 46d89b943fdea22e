// Whether a call holds the user ("here") or only others ("there"), and how its place reads by kind.
import type { VoiceUser } from '../core/types';

export type CallWhere = 'here' | 'there';

/** `myRoom` is the room the user is connected or connecting to; an empty room that is not theirs has no call. */
export function callWhere(conversationId: string, people: readonly VoiceUser[], myRoom: string | null): CallWhere | null {
  if (myRoom === conversationId) return 'here';
  return people.length > 0 ? 'there' : null;
}

const PLACE_TEXTS = {
  guild: { here: 'Вы в голосовом канале', there: 'Идёт разговор в голосовом канале' },
  channel: { here: 'Вы в канале', there: 'Идёт разговор в канале' },
  group: { here: 'Вы в разговоре группы', there: 'В группе говорят' },
  direct: { here: 'Вы в звонке', there: 'Идёт звонок' },
} as const;

export type CallKind = keyof typeof PLACE_TEXTS;

/** Groups add the number of people in the call when there is anyone to count. */
export function callPlaceText(kind: CallKind, where: CallWhere, count: number): string {
  const text = PLACE_TEXTS[kind][where];
  return kind === 'group' && count > 0 ? `${text} · ${count}` : text;
}
