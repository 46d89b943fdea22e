// The body of an ordinary message under its head: the text (folded when long, with the inline editor
// while editing), inside the forwarded block for a forward; then the invite card, the shared profile
// or the link preview, and what a bot added.
import { useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';
import { SharedProfileMessageCard } from '../chunks';
import { PanelGuard } from '../../../kit/PanelGuard';
import { useSession } from '../../../services/session/useSession';
import { безСсылкиПриглашения } from '../../../shared/text';
import type { Message } from '../../../store';
import { BotControlsSlot } from '../bots/BotControlsSlot';
import { BotCards } from '../cards/BotContent';
import { InviteCard } from '../cards/InviteCard';
import { PreviewBlock } from '../cards/PreviewBlock';
import { profileLinkIn } from '../cards/profileLink';
import { InlineEditor } from '../composer';
import { ForwardedBlock } from './ForwardedBlock';
import { MessageContent } from './MessageContent';

const FOLD_CHARS = 600;
const OVERFLOW_PX = 4;

/** "Показать целиком" only when the folded text really overflows. */
function FoldButton({ body, unfolded, onToggle }: { body: RefObject<HTMLDivElement | null>; unfolded: boolean; onToggle: () => void }) {
  const [overflows, setOverflows] = useState(false);
  // After the commit: the body's ref is set only once its children's layout effects have run.
  useEffect(() => {
    const text = body.current?.querySelector<HTMLElement>('.msg-text');
    if (!text || unfolded) return;
    const observer = new ResizeObserver(() => setOverflows(text.scrollHeight - text.clientHeight > OVERFLOW_PX));
    observer.observe(text);
    return () => observer.disconnect();
  }, [body, unfolded]);
  if (!overflows && !unfolded) return null;
  return (
    <button type="button" className="link-button msg-fold" onClick={onToggle}>
      {unfolded ? 'Свернуть' : 'Показать целиком'}
    </button>
  );
}

function TextBody({ message, text }: { message: Message; text: string }) {
  const [unfolded, setUnfolded] = useState(false);
  const body = useRef<HTMLDivElement>(null);
  const long = text.length > FOLD_CHARS;
  return (
    <div className={`msg-body${long && !unfolded ? ' folded' : ''}`} ref={body}>
      <MessageContent text={text} emojis={message.emojis} />
      {message.edited ? <span className="msg-edited">(изм.)</span> : null}
      {long ? <FoldButton body={body} unfolded={unfolded} onToggle={() => setUnfolded((value) => !value)} /> : null}
    </div>
  );
}

/** `children`: the message's own media (sticker, GIF, poll), drawn after the invite card. */
export function RowBody({ message, hasText, editing, confirmed, children }: { message: Message; hasText: boolean; editing: boolean; confirmed: boolean; children?: ReactNode }) {
  const viewerId = useSession((state) => state.user?.steamId64 ?? null);
  const code = message.invite?.code ?? null;
  const text = useMemo(() => (hasText && code ? безСсылкиПриглашения(message.content, code) : message.content), [hasText, code, message.content]);
  const profileId = useMemo(() => (confirmed && !editing ? profileLinkIn(message.content) : null), [confirmed, editing, message.content]);
  if (editing) {
    return (
      <>
        <div className="msg-editing-slot" data-editing={message.id}>
          <InlineEditor message={message} />
        </div>
        {children}
      </>
    );
  }
  const textBlock = hasText && text.trim() !== '' ? <TextBody message={message} text={text} /> : null;
  const bot = message.bot ?? null;
  return (
    <>
      {message.forwardedFrom || message.forwardedSource ? <ForwardedBlock message={message}>{textBlock}</ForwardedBlock> : textBlock}
      {message.invite ? <InviteCard invite={message.invite} /> : null}
      {children}
      {profileId ? (
        <PanelGuard название="Карточка профиля" тесно ждём="Открываем карточку профиля…">
          <SharedProfileMessageCard message={message} id={profileId} viewerId={viewerId} />
        </PanelGuard>
      ) : message.preview ? (
        <PreviewBlock preview={message.preview} />
      ) : null}
      {bot?.cards ? <BotCards cards={bot.cards} /> : null}
      {bot?.components && !bot.hook ? <BotControlsSlot source={{ kind: 'message', channelId: message.channelId, applicationId: bot.app, ref: bot.ref, name: bot.name ?? message.authorName }} components={bot.components} /> : null}
    </>
  );
}
