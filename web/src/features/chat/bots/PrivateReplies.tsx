// Above the composer of a server channel: the replies a bot addressed to this reader only, and the
// interactions still waiting for one. The tray stays at its newest reply while the reader is near it.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { botsFeatureEnabled } from '../../../services/session/featureFlags';
import { useSession } from '../../../services/session/useSession';
import { dropPendingInteraction, dropPrivateReply, usePendingInteractions, usePrivateReplies, type BotPrivateReply, type PendingInteraction } from '../../../store/chat';
import type { z } from 'zod';
import type { botMessageInput } from '../../../shared/wire/bots';
import { BotCards } from '../cards/BotContent';
import { BotControlsSlot } from './BotControlsSlot';
import { Markdown } from '../markdown';
import '../cards/cards.css';

const NEAR_BOTTOM_PX = 24;

/** A private reply's text, cards and controls, as the conversation shows them. */
export function PrivateReplyBody({ reply }: { reply: BotPrivateReply }) {
  // The store kept only replies whose body passed the reply schema.
  const body = reply.body as z.infer<typeof botMessageInput>;
  return (
    <>
      <p className="private-reply-head">
        <strong>{reply.name}</strong> <span className="msg-bot-tag">бот</span>
      </p>
      {body.content ? (
        <div className="msg-text">
          <Markdown content={body.content} />
        </div>
      ) : null}
      <BotCards cards={body.cards} />
      <BotControlsSlot source={{ kind: 'private', reply }} components={body.components} />
    </>
  );
}

function Reply({ reply }: { reply: BotPrivateReply }) {
  return (
    <section className="private-reply" aria-label={`Личный ответ: ${reply.name}`}>
      <PrivateReplyBody reply={reply} />
      <p className="private-reply-foot">
        Только вы видите это сообщение ·{' '}
        <button type="button" className="link-button" onClick={() => dropPrivateReply(reply.channelId, reply.id)}>
          убрать
        </button>
      </p>
    </section>
  );
}

function Waiting({ item }: { item: PendingInteraction }) {
  const name = typeof item.name === 'string' && item.name !== '' ? item.name : 'Приложение';
  return (
    <p className="private-reply-wait">
      <strong>{name}</strong> {item.slow ? 'пока не ответил' : 'думает…'}
      {item.slow ? (
        <>
          {' · '}
          <button type="button" className="link-button" onClick={() => dropPendingInteraction(item.interactionId)}>
            убрать
          </button>
        </>
      ) : null}
    </p>
  );
}

export function PrivateReplies({ channelId }: { channelId: string }) {
  const accountId = useSession((state) => state.user?.steamId64 ?? '');
  const replies = usePrivateReplies(channelId, accountId);
  const waiting = usePendingInteractions(channelId, accountId);
  const tray = useRef<HTMLDivElement>(null);
  const near = useRef(true);
  const [said, setSaid] = useState('');
  const newest = replies.at(-1);
  const seen = useRef(newest?.id);
  useEffect(() => {
    if (!newest || newest.id === seen.current) return;
    seen.current = newest.id;
    setSaid(`Личный ответ от ${newest.name}`);
  }, [newest]);
  useLayoutEffect(() => {
    const element = tray.current;
    if (element && near.current) element.scrollTop = element.scrollHeight;
  }, [replies.length, waiting.length]);
  if (!botsFeatureEnabled() || (replies.length === 0 && waiting.length === 0)) return null;
  return (
    <div
      className="private-replies"
      ref={tray}
      onScroll={(event) => {
        const element = event.currentTarget;
        near.current = element.scrollHeight - element.scrollTop - element.clientHeight <= NEAR_BOTTOM_PX;
      }}
    >
      {replies.map((reply) => (
        <Reply key={reply.id} reply={reply} />
      ))}
      {waiting.map((item) => (
        <Waiting key={item.interactionId} item={item} />
      ))}
      <p className="sr-only" aria-live="polite">
        {said}
      </p>
    </div>
  );
}
