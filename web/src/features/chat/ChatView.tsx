// The chat of one channel or conversation: its header, the message feed and, below it, the composer.
// The frame mounts it for the open place; the thread panel and a voice channel's side chat pass their
// own channel.
import { ChatsCircle, Hash, SpeakerHigh } from '@phosphor-icons/react';
import { memo, useCallback, useMemo, useState, type ReactNode } from 'react';
import { BotCommandsEntry } from './bots/BotCommandsEntry';
import { PrivateReplies } from './bots/PrivateReplies';
import { Composer } from './composer';
import { MessageFeed } from './feed/MessageFeed';
import { ChatHeaderActions, type HeaderPanel } from './header/ChatHeaderActions';
import { DM_RIGHTS, guildRights } from './rows/rights';
import { CallStage, ForwardModal, PinsPopover, ReactionsModal, ReportMessageModal, SearchResults, SearchSheet } from './chunks';
import { useVoice } from '../../store/voice';
import { useMessageWindows } from './rows/messageWindows';
import { toggleMembersColumn, useMembersColumn } from '../../window/membersColumn';
import { toggleGroupMembers, useGroupMembersColumn } from '../../window/groupMembersColumn';
import { toggleProfileColumn, useProfileColumn } from '../../window/profileColumn';
import { useNarrow } from '../../kit/narrow';
import { PanelGuard } from '../../kit/PanelGuard';
import { useSession } from '../../services/session/useSession';
import { useSearch, закрытьВыдачу, открытьЛист, войтиВМесто } from './search/searchState';
import * as store from '../../store';
import type { Message } from '../../store';
import './chat.css';

export { buildMsgActions, можноОтметить } from './rows/msgActions';

export interface ChatViewProps {
  channelId?: string;
  channelName?: string;
  canModerate?: boolean;
  isDm?: boolean;
  onOpenPins?: () => void;
  onSetupChannel?: () => void;
  intro?: ReactNode;
  threadParentId?: string;
  /** Without its own head: the thread panel shows the thread's. */
  headless?: boolean;
  composerBlocked?: boolean;
  /** The composer stack, mounted under the feed. */
  composer?: ReactNode;
  /** A conversation's call button, in its head on wide windows (the narrow bar holds its own). */
  headerCall?: ReactNode;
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
  const guildId = isDm ? null : (channel?.guildId ?? null);
  return { channelId, channel, dm, isDm, guildId, name, place: place as 'dm' | 'group' | 'thread' | 'voice' | 'text', rights };
}

function ChatHead({ name, topic, place, children }: { name: string; topic: string | null; place: string; children: ReactNode }) {
  return (
    <header className="chat-head">
      {place === 'text' ? <Hash size={20} aria-hidden="true" /> : place === 'voice' ? <SpeakerHigh size={20} aria-hidden="true" /> : <ChatsCircle size={20} aria-hidden="true" />}
      <h2>{name}</h2>
      {topic ? <p className="chat-topic">{topic}</p> : null}
      {children}
    </header>
  );
}

const NO_REACTIONS: Message['reactions'] = [];

/** A conversation's call: shown while someone is in it or the user is joining or connected to it. */
function ConversationCall({ channelId, name }: { channelId: string; name: string }) {
  const occupied = store.useApp((state) => (state.voiceStates[channelId]?.length ?? 0) > 0);
  const mine = useVoice((state) => state.channelId === channelId && (state.connected || state.connecting));
  if (!occupied && !mine) return null;
  return (
    <PanelGuard название="Звонок" ждём="Подключаем звонок…">
      <CallStage channelId={channelId} channelName={name} kind="dm" />
    </PanelGuard>
  );
}

interface ReactionsShown {
  messageId: string;
  emoji?: string;
}

function ChatViewBody(props: ChatViewProps) {
  const { channelId, channel, dm, isDm, guildId, name, place, rights } = usePlace(props);
  const narrow = useNarrow();
  const membersHidden = useMembersColumn((state) => state.hidden);
  const groupMembersShown = useGroupMembersColumn((state) => state.shown);
  const profileShown = useProfileColumn((state) => state.shown);
  const [panel, setPanel] = useState<HeaderPanel>(null);
  const [pinsAt, setPinsAt] = useState<{ x: number; y: number } | null>(null);
  const [reactions, setReactions] = useState<ReactionsShown | null>(null);
  const onOpen = useCallback((next: HeaderPanel, at?: { x: number; y: number }) => {
    setPanel(next);
    if (next === 'pins') setPinsAt(at ?? { x: window.innerWidth - 8, y: 64 });
  }, []);
  const { onOpenPins } = props;
  const openPins = useCallback(() => {
    if (onOpenPins) return onOpenPins();
    const button = document.querySelector('.chat-pins-button')?.getBoundingClientRect();
    onOpen('pins', button ? { x: button.right, y: button.bottom + 6 } : undefined);
  }, [onOpenPins, onOpen]);
  const closePanel = useCallback(() => setPanel(null), []);
  // A run on show keeps the results open across navigation and reloads of the server.
  const searchRun = useSearch((state) => state.исполнен !== null && state.место === (guildId ?? channelId));
  const searchSheet = useSearch((state) => state.лист);
  // On a phone the search lives in its sheet, opened and closed by hand only.
  const shownPanel: HeaderPanel = props.headless ? panel : (panel ?? (searchRun && !narrow ? 'search' : null));
  const onHeaderOpen = useCallback(
    (next: HeaderPanel, at?: { x: number; y: number }) => {
      if (next === 'search' && narrow) {
        // Entering a new scope closes the sheet, so the scope comes first.
        if (channelId) войтиВМесто(guildId ?? channelId);
        return открытьЛист(true);
      }
      if (next === null && shownPanel === 'search') закрытьВыдачу();
      onOpen(next, at);
    },
    [onOpen, shownPanel, narrow, channelId, guildId],
  );
  const openReactions = useCallback((messageId: string, emoji?: string) => setReactions({ messageId, emoji }), []);
  const closeReactions = useCallback(() => setReactions(null), []);
  const [messageWindow, closeMessageWindow] = useMessageWindows(channelId);
  const windowMessage = store.useApp((state) => (messageWindow && channelId ? state.messages[channelId]?.get(messageWindow.messageId) : undefined));
  const reactionsOf = store.useApp((state) => (reactions && channelId ? state.messages[channelId]?.get(reactions.messageId)?.reactions : undefined)) ?? NO_REACTIONS;
  if (!channelId) return null;
  return (
    <section className="chat chat-view" aria-label={isDm ? name : `#${name}`} data-search-open={shownPanel === 'search' ? '' : undefined}>
      {props.headless ? null : (
        <ChatHead name={name} topic={channel?.topic ?? null} place={place}>
          {dm && !narrow ? props.headerCall : null}
          <ChatHeaderActions
            channelId={channelId}
            guildId={guildId}
            conversation={dm ? (dm.type === 'group' ? 'group' : 'dm') : null}
            narrow={narrow}
            open={shownPanel}
            onOpen={onHeaderOpen}
            onMembers={narrow ? undefined : place === 'group' ? toggleGroupMembers : place === 'dm' ? toggleProfileColumn : !isDm ? toggleMembersColumn : undefined}
            membersShown={place === 'group' ? groupMembersShown : place === 'dm' ? profileShown : !membersHidden}
            onThreads={place === 'text' ? (at) => store.openThreadBrowser(channelId, { x: at.x - 420, y: at.y }) : undefined}
          />
        </ChatHead>
      )}
      {dm && !props.headless ? <ConversationCall channelId={channelId} name={name} /> : null}
      <div className="chat-columns">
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
          <>
            {isDm ? null : <PrivateReplies channelId={channelId} />}
            {isDm || place === 'thread' ? null : <BotCommandsEntry channelId={channelId} channelName={name} />}
            {props.composer ?? <Composer channelId={channelId} composerBlocked={props.composerBlocked} thread={place === 'thread'} />}
          </>
        }
      />
      {shownPanel === 'search' && !narrow ? (
        <aside className="chat-search-column" aria-label="Поиск по сообщениям">
          <PanelGuard название="поиск" тесно ждём="Открываем поиск…">
            <SearchResults channelId={channelId} guildId={guildId} placeName={isDm ? name : `#${name}`} onClose={closePanel} />
          </PanelGuard>
        </aside>
      ) : null}
      </div>
      {narrow && searchSheet && !props.headless ? (
        <PanelGuard название="поиск" ждём="Открываем поиск…" приЗакрытии={() => открытьЛист(false)}>
          <SearchSheet channelId={channelId} guildId={guildId} placeName={isDm ? name : `#${name}`} onClose={closePanel} />
        </PanelGuard>
      ) : null}
      {panel === 'pins' && pinsAt ? (
        <PanelGuard название="Закреплённые сообщения" тесно приЗакрытии={closePanel} ждём="Открываем закреплённые…">
          <PinsPopover channelId={channelId} canManage={rights.pin} anchor={pinsAt} onClose={closePanel} />
        </PanelGuard>
      ) : null}
      {reactions ? (
        <PanelGuard название="Реакции" приЗакрытии={closeReactions} ждём="Открываем реакции…">
          <ReactionsModal messageId={reactions.messageId} channelId={channelId} isDm={isDm} initialEmoji={reactions.emoji} reactions={reactionsOf} canManage={rights.manageMessages} onClose={closeReactions} />
        </PanelGuard>
      ) : null}
      {messageWindow?.panel === 'жалоба' && windowMessage ? (
        <PanelGuard название="Жалоба" приЗакрытии={closeMessageWindow} ждём="Открываем жалобу…">
          <ReportMessageModal message={windowMessage} onClose={closeMessageWindow} />
        </PanelGuard>
      ) : null}
      {messageWindow?.panel === 'пересылка' && windowMessage ? (
        <PanelGuard название="Пересылка" приЗакрытии={closeMessageWindow} ждём="Открываем пересылку…">
          <ForwardModal message={windowMessage} onClose={closeMessageWindow} />
        </PanelGuard>
      ) : null}
    </section>
  );
}

export const ChatView = memo(ChatViewBody);
export default ChatView;
