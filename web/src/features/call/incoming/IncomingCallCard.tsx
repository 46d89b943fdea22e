// `IncomingCallCard`: the ringing call over everything, with its answer and decline.
import { Phone, PhoneX } from '@phosphor-icons/react';
import { Avatar } from '../../../kit/Avatar';
import { useSession } from '../../../services/session/useSession';
import { conversationName } from '../../../shared/conversationName';
import * as store from '../../../store';
import { answerIncomingCall } from './answerIncomingCall';
import './incoming.css';

interface Caller {
  id: string;
  name: string;
  avatar: string | null;
}

const callerOf = (call: Record<string, unknown>): Caller | null => {
  const from = call.from as Partial<Caller> | undefined;
  if (typeof call.channelId !== 'string' || typeof from?.id !== 'string') return null;
  return { id: from.id, name: typeof from.name === 'string' && from.name ? from.name : 'Собеседник', avatar: typeof from.avatar === 'string' ? from.avatar : null };
};

export function IncomingCallCard() {
  const call = store.useApp((state) => state.incomingCall);
  const dms = store.useApp((state) => state.dms);
  const nicknames = store.useApp((state) => state.friendNicknames);
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const caller = call ? callerOf(call) : null;
  if (!call || !caller) return null;
  const dm = dms.find((item) => item.id === call.channelId);
  const title = dm ? conversationName(dm, me, nicknames) : caller.name;
  const group = dm?.type === 'group' ? title : null;
  return (
    <div className="incoming-call-layer">
      <section className="incoming-call" role="dialog" aria-label={`Входящий звонок: ${caller.name}`} data-group={group ? '' : undefined}>
        <p className="sr-only" role="alert">
          {group ? `${caller.name} звонит в «${group}»` : `Входящий звонок: ${caller.name}`}
        </p>
        <div className="incoming-call-face" aria-hidden="true">
          <span className="incoming-call-pulse" />
          <span className="incoming-call-pulse" data-late="" />
          <Avatar name={caller.name} seed={caller.id} src={caller.avatar} size={80} />
        </div>
        <strong className="incoming-call-name">{caller.name}</strong>
        <span className="incoming-call-what">{group ? `Звонок в «${group}»` : 'Входящий звонок…'}</span>
        <div className="incoming-call-actions">
          <button type="button" className="incoming-call-decline" data-shortcut="decline-call" aria-keyshortcuts="Escape" data-tip="Отклонить" onClick={() => store.dismissIncoming()}>
            <PhoneX size={20} weight="fill" aria-hidden="true" />
            Отклонить
          </button>
          <button type="button" className="incoming-call-answer" data-shortcut="answer-call" aria-keyshortcuts="Control+Enter" data-tip="Ответить" onClick={() => void answerIncomingCall(call, title)}>
            <Phone size={20} weight="fill" aria-hidden="true" />
            Ответить
          </button>
        </div>
      </section>
    </div>
  );
}
