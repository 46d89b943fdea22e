// The private reply a check in the commands panel found: shown only while the page is visible and
// its deadline has not passed; hidden for good when the page is hidden, at the deadline, or by hand.
import { useEffect } from 'react';
import type { BotPrivateReply } from '../../../store/chat';
import { botErrorText } from './botPlatform';
import { PrivateReplyBody } from './PrivateReplies';
import '../cards/cards.css';

/** Whether a found reply may be shown now. */
export const mayShowReply = (reply: BotPrivateReply | null, now = Date.now()): reply is BotPrivateReply => reply !== null && document.visibilityState === 'visible' && now < reply.deadline;

export function ShownReply({ reply, onHide }: { reply: BotPrivateReply; onHide: (status: string | null) => void }) {
  useEffect(() => {
    const hidden = () => document.visibilityState === 'hidden' && onHide(null);
    const deadline = setTimeout(() => onHide(botErrorText('bot_interaction_expired')), Math.max(0, reply.deadline - Date.now()));
    document.addEventListener('visibilitychange', hidden);
    return () => {
      clearTimeout(deadline);
      document.removeEventListener('visibilitychange', hidden);
    };
  }, [reply, onHide]);
  return (
    <section className="private-reply" aria-label="Личный ответ · виден только вам">
      <p className="bcp-hint">Личный ответ · виден только вам</p>
      <PrivateReplyBody reply={reply} />
      <div className="bcp-actions">
        <button type="button" className="bcp-button" onClick={() => onHide(null)}>
          Скрыть личный ответ
        </button>
      </div>
    </section>
  );
}
