// The call button of a conversation's phone top bar: call, join the talk already going on, or end it.
import { Phone, PhoneDisconnect, PhoneIncoming } from '@phosphor-icons/react';
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import { useVoice } from '../../store/voice';
import { conversationName } from '../../shared/conversationName';

export function DmCallButton() {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const dm = store.useApp((state) => state.dms.find((known) => known.id === state.currentDmId) ?? null);
  const inCall = useVoice((state) => dm !== null && state.channelId === dm.id);
  const talking = store.useApp((state) => (dm ? (state.voiceStates[dm.id] ?? []).filter((person) => person.id !== me).length : 0));
  const nicknames = store.useApp((state) => state.friendNicknames);
  if (!dm) return null;
  if (inCall) {
    return (
      <button type="button" className="icon-button dm-call" data-call="in" aria-label="Завершить звонок" onClick={() => void useVoice.getState().leave({ by: 'button' })}>
        <PhoneDisconnect size={22} />
      </button>
    );
  }
  const call = () => void useVoice.getState().join(dm.id, conversationName(dm, me, nicknames), 'dm');
  if (talking > 0) {
    return (
      <button type="button" className="icon-button dm-call" data-call="join" aria-label={dm.type === 'group' ? `Присоединиться к разговору, в нём ${talking}` : 'Присоединиться к разговору'} onClick={call}>
        <PhoneIncoming size={22} />
        {dm.type === 'group' ? <b className="dm-call-count">{talking}</b> : null}
      </button>
    );
  }
  return (
    <button type="button" className="icon-button dm-call" aria-label="Позвонить" onClick={call}>
      <Phone size={22} />
    </button>
  );
}
