// The chat of the open channel or conversation, in its plain form: the latest messages as rows.
import { ChatsCircle, Hash } from '@phosphor-icons/react';
import { Avatar } from '../kit/Avatar';
import * as store from '../store';
import { ScreenPlaceholder } from './ScreenPlaceholder';

const timeOf = (iso: string) => new Date(iso).toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' });

export default function ChatView() {
  const channelId = store.useApp((state) => store.видимаяЛента(state));
  const feed = store.useApp((state) => (channelId ? state.messages[channelId] : undefined));
  const channel = store.useApp((state) => state.guild?.channels.find((item) => item.id === channelId) ?? null);
  const messages = feed ? [...feed].slice(-50) : [];
  return (
    <section className="chat-view" aria-label={channel ? `#${channel.name}` : 'Переписка'}>
      <header className="chat-head">
        {channel ? <Hash size={20} aria-hidden="true" /> : <ChatsCircle size={20} aria-hidden="true" />}
        <h2>{channel?.name ?? 'Личные сообщения'}</h2>
        {channel?.topic ? <p className="chat-topic">{channel.topic}</p> : null}
      </header>
      {messages.length === 0 ? (
        <ScreenPlaceholder icon={<ChatsCircle size={40} />} title="Здесь пока тихо">
          Сообщения канала появятся здесь.
        </ScreenPlaceholder>
      ) : (
        <ol className="plain-feed">
          {messages.map((message) => (
            <li key={message.id} className="plain-message">
              <Avatar name={message.authorName ?? ''} seed={message.authorId} size={36} />
              <div>
                <p className="plain-message-head">
                  <strong>{message.authorName}</strong> <time dateTime={message.createdAt}>{timeOf(message.createdAt)}</time>
                </p>
                <p className="plain-message-text">{message.content}</p>
              </div>
            </li>
          ))}
        </ol>
      )}
      <div className="composer-placeholder" aria-hidden="true">
        Написать {channel ? `в #${channel.name}` : 'сообщение'}
      </div>
    </section>
  );
}
