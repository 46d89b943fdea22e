// A conversation row's call marks: "В ЭФИРЕ" while someone there shares, and a live mark while a call runs there.
import { Phone, SpeakerHigh } from '@phosphor-icons/react';
import { callWhere, callPlaceText } from '../../store/calls';
import type { VoiceUser } from '../../store';
import * as store from '../../store';
import { selectMyVoiceRoom, useVoice } from '../../store/voice';

const NOBODY: readonly VoiceUser[] = [];

export function ConversationCallMark({ conversationId, group }: { conversationId: string; group: boolean }) {
  const people = store.useApp((state) => state.voiceStates[conversationId] ?? NOBODY);
  const myRoom = useVoice(selectMyVoiceRoom);
  const where = callWhere(conversationId, people, myRoom);
  if (!where) return null;
  const text = callPlaceText(group ? 'group' : 'direct', where, people.length);
  return (
    <>
      {people.some((person) => person.sharing) ? (
        <span className="dm-live" data-tip="Демонстрирует свой экран">
          В ЭФИРЕ
        </span>
      ) : null}
      <span className="dm-call-mark" data-voice-here={where} data-tip={text} role="img" aria-label={text}>
        {group ? <SpeakerHigh size={12} weight="fill" /> : <Phone size={12} weight="fill" />}
        {group && people.length > 0 ? <b>{people.length}</b> : null}
      </span>
    </>
  );
}
