// The chat of one channel or conversation: its header, the message feed and, below it, the composer.
// The frame mounts it for the open place; the thread panel and a voice channel's side chat pass their
// own channel.
import { ChatsCircle, Hash, SpeakerHigh } from '@phosphor-icons/react';
import { memo, useCallback, useMemo, type ReactNode } from 'react';
import { MessageFeed } from '../chat/feed/MessageFeed';
import { DM_RIGHTS, guildRights } from '../chat/rows/rights';
import { useSession } from '../session/useSession';
import * as store from '../store';
import '../chat/chat.css';

export { buildMsgActions, можноОтметить } from '../chat/rows/msgActions';

export interface ChatViewProps {
  channelId?: string;
  channelName?: string;
  canModerate?: boolean;
  isDm?: boolean;
  onOpenPins?: () => void;
  onSetupChannel?: () => void;
  intro?: ReactNode;
  threadParentId?: string;
  composerBlocked?: boolean;
  /** The composer stack, mounted under the feed. */
  composer?: ReactNode;
}

function usePlace(props: ChatViewProps) {
  const shownId = store.useApp((state) => store.видимаяЛента(state));
  const channelId = props.channelId ?? shownId;
  const channel = store.useApp((state) => state.guild?.channels.find((item) => item.id === channelId) ?? null);
  const dm = store.useApp((state) => state.dms.find((item) => item.id === channelId) ?? null);
  const mask = store.useApp((state) => (channelId ? (state.guild?.channelPerms?.[channelId] ?? state.guild?.me?.permissions) : undefined));
  const owner = store.useApp((state) => state.guild?.me?.owner === true);
  const isDm = props.isDm ?? (dm !== null || (!channel && store.useApp.getState().view === 'dm'));
  const me = useSession((state) => state.user?.steamId64);
  const others = dm?.members.filter((member) => member.steamId64 !== me) ?? [];
  const name = props.channelName ?? channel?.name ?? (dm?.name || others.map((member) => member.nickname || member.name).join(', '));
  const place = props.threadParentId ? 'thread' : dm ? (dm.type === 'group' ? 'group' : 'dm') : channel?.type === 'voice' ? 'voice' : isDm ? 'dm' : 'text';
  const rights = useMemo(() => (isDm ? { ...DM_RIGHTS, manageMessages: props.canModerate === true } : guildRights(mask, owner, channel?.type === 'text' && !props.threadParentId)), [isDm, props.canModerate, mask, owner, channel?.type, props.threadParentId]);
  return { channelId, channel, dm, isDm, name, place: place as 'dm' | 'group' | 'thread' | 'voice' | 'text', rights };
}

function ChatHead({ name, topic, place }: { name: string; topic: string | null; place: string }) {
  return (
    <header className="chat-head">
      {place === 'text' ? <Hash size={20} aria-hidden="true" /> : place === 'voice' ? <SpeakerHigh size={20} aria-hidden="true" /> : <ChatsCircle size={20} aria-hidden="true" />}
      <h2>{name}</h2>
      {topic ? <p className="chat-topic">{topic}</p> : null}
    </header>
  );
}

function ChatViewBody(props: ChatViewProps) {
  const { channelId, channel, isDm, name, place, rights } = usePlace(props);
  const openPins = useCallback(() => props.onOpenPins?.(), [props]);
  const openReactions = useCallback(() => undefined, []);
  if (!channelId) return null;
  return (
    <section className="chat chat-view" aria-label={isDm ? name : `#${name}`}>
      <ChatHead name={name} topic={channel?.topic ?? null} place={place} />
      <MessageFeed
        key={channelId}
        channelId={channelId}
        channelName={name}
        isDm={isDm}
        place={place}
        rights={rights}
        intro={props.intro}
        onSetupChannel={props.onSetupChannel}
        onOpenPins={openPins}
        openReactions={openReactions}
        composer={
          props.composer ?? (
            <div className="composer-placeholder" aria-hidden="true">
              Написать {isDm ? 'сообщение' : `в #${name}`}
            </div>
          )
        }
      />
    </section>
  );
}

export const ChatView = memo(ChatViewBody);
export default ChatView;
