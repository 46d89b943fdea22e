// Whether a conversation's call holds the user ("here") or only others ("there"), and how its mark reads.
import type { VoiceUser } from '../core/types';

export type CallWhere = 'here' | 'there';

/** `myRoom` is the room the user is connected or connecting to; an empty room that is not theirs has no call. */
export function callWhere(conversationId: string, people: readonly VoiceUser[], myRoom: string | null): CallWhere | null {
  if (myRoom === conversationId) return 'here';
  return people.length > 0 ? 'there' : null;
}

const PLACE_TEXTS = {
  group: { here: 'Вы в разговоре группы', there: 'В группе говорят' },
  direct: { here: 'Вы в звонке', there: 'Идёт звонок' },
} as const;

/** Groups add the number of people in the call when there is anyone to count. */
export function conversationCallText(kind: 'group' | 'direct', where: CallWhere, count: number): string {
  const text = PLACE_TEXTS[kind][where];
  return kind === 'group' && count > 0 ? `${text} · ${count}` : text;
}
