// One message of the feed: reply quote, avatar and head, body, attachments, reactions, the failed
// send's choices, the thread chip and the action toolbar; system messages draw as one line.
import { MessageStickerArt } from '../stickers/StickerArt';
import { ArrowBendUpLeft, ChatsCircle, DotsThree, PencilSimple, PushPin, ShareFat, Smiley } from '@phosphor-icons/react';
import { memo, useCallback, useMemo, useState, type KeyboardEvent, type MouseEvent as ReactMouseEvent } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { ContextMenu } from '../../menus';
import { isSystemKind } from '../../../shared/messages';
import { BOT_USER_ID } from '../../../shared/wire/common';
import { relativeTime, склонение } from '../../../shared/text';
import * as store from '../../../store';
import type { Message } from '../../../store';
import { useComposerTargets } from '../composerTargets';
import { ReactionEmojiPicker } from '../emoji/ReactionEmojiPicker';
import { useFeedActions } from '../feed/feedContext';
import type { RowRecord } from '../feed/rowRecords';
import { RowBody } from './RowBody';
import { replyFallback } from './replyFallback';
import { buildMsgActions, QUICK_REACTIONS } from './msgActions';
import { ReactionChips } from './ReactionChips';
import { rowHandlers } from './rowHandlers';
import { systemLine } from './systemText';
import { useTouchGestures } from './touchGestures';
import { useAuthor } from './useAuthor';
import { BadgeRow } from '../../../kit/Badges';
import { ServerTagMark } from '../../../kit/ServerTagMark';
import { nameStyleAttributes } from '../../../kit/cosmeticLook';
import { ActionSheet } from './ActionSheet';
import { captureOpening } from '../../members';
import { personItems } from '../../members';
import type { MenuItem, QuickAction } from '../../menus';
import { useSession } from '../../../services/session/useSession';
import { underPointer, withPointerEntries, type UnderPointer } from './pointerEntries';
import { writeClipboard } from '../../menus';
import { InlinePreview, openAddress } from '../markdown';
import { Lightbox, type LightboxImage } from '../attachments/Lightbox';
import { PanelGuard } from '../../../kit/PanelGuard';
import { MessageAttachments } from '../attachments/MessageAttachments';
import { GifMessage } from '../attachments/GifMessage';
import { PollCard } from '../polls/PollCard';
import { QueuedUploads } from '../staging/QueuedUploads';
import { retryQueuedUploads } from '../staging/attach';
import { takeBackRow } from '../staging/takeBack';


export interface MessageRowProps {
  message: Message;
  record: RowRecord;
  fresh: boolean;
  flash: boolean;
  canManage: boolean;
  selecting: boolean;
  selected: boolean;
  onPick?: (range: boolean) => void;
}

const rectOf = (element: Element) => {
  const box = element.getBoundingClientRect();
  return { x: box.left, y: box.top, w: box.width, h: box.height };
};

interface MenuState {
  x: number;
  y: number;
  from: 'кнопка' | 'щелчок';
  under?: UnderPointer;
}

const pointerActions = { copy: (text: string) => void writeClipboard(text, 'Копировать'), open: openAddress };

function SystemRow({ message, record }: { message: Message; record: RowRecord }) {
  const { name } = useAuthor(message);
  const line = systemLine({ kind: message.kind ?? '', content: message.content, authorName: name, mine: record.mine, missedByMe: record.звонокМне === 'пропустил' });
  return (
    <div id={`msg-${message.id}`} className={`msg msg-system${line.missed ? ' missed' : ''}${record.подрядСистемная ? ' sys-run' : ''}`}>
      <p>
        {line.pieces.map((piece, index) =>
          'author' in piece ? (
            <button key={index} type="button" className="link-button msg-author" onClick={(event) => store.openProfile({ steamId64: message.authorId, name: piece.author }, rectOf(event.currentTarget))}>
              {piece.author}
            </button>
          ) : 'bold' in piece ? (
            <strong key={index}>{piece.bold}</strong>
          ) : (
            <span key={index}>{piece.text}</span>
          ),
        )}{' '}
        <time dateTime={message.createdAt}>{record.timeLabel}</time>
      </p>
    </div>
  );
}

function ReplyQuote({ message }: { message: Message }) {
  const feed = useFeedActions();
  const reply = message.replyTo!;
  if (reply.deleted) return <p className="msg-reply msg-reply-gone">Исходное сообщение удалено</p>;
  const author = String(reply.authorName ?? '');
  const content = String(reply.content ?? '');
  const fallback = replyFallback(reply);
  return (
    <button type="button" className="msg-reply" title={`Перейти к сообщению ${author}`} data-seeking={feed.seekingId === reply.id ? '' : undefined} onClick={() => feed.jumpTo(reply.id)}>
      <Avatar name={author} seed={String(reply.authorId ?? author)} src={(reply.authorAvatar as string | null | undefined) ?? null} size={16} />
      <strong>{author}</strong>
      {BOT_USER_ID.test(String(reply.authorId ?? '')) ? <span className="msg-bot-tag">бот</span> : null}
      <span className="msg-reply-text">{content !== '' ? <InlinePreview text={content} /> : fallback}</span>
    </button>
  );
}

function FailedSend({ message }: { message: Message }) {
  const feed = useFeedActions();
  const remove = () => {
    takeBackRow(message);
    feed.focusComposer();
  };
  return (
    <div className="msg-failed" role="status">
      <span>{message.finalFail ?? 'Не отправлено'}</span>
      {message.finalFail ? null : (
        <button type="button" className="link-button" aria-label="Повторить отправку" onClick={() => store.retrySend(message)}>
          Повторить
        </button>
      )}
      <button type="button" className="link-button" aria-label="Убрать неотправленное сообщение" onClick={remove}>
        Убрать
      </button>
    </div>
  );
}

function Attachments({ message, guildId, authorName, avatar, timeLabel, where }: { message: Message; guildId: string | null; authorName: string; avatar: string | null; timeLabel: string; where: string }) {
  const [shown, setShown] = useState<{ image: LightboxImage; siblings: LightboxImage[] } | null>(null);
  const close = useCallback(() => setShown(null), []);
  const source = useMemo(() => ({ messageId: message.id, channelId: message.channelId, guildId: guildId ?? undefined }), [message.id, message.channelId, guildId]);
  if (message.attachments.length === 0) return null;
  return (
    <>
      <MessageAttachments attachments={message.attachments} source={source} onLightbox={(image, siblings) => setShown({ image, siblings })} />
      {shown ? (
        <PanelGuard название="Просмотр картинки" приЗакрытии={close}>
          <Lightbox
            attachment={shown.image}
            siblings={shown.siblings}
            header={{ имя: authorName, время: timeLabel, где: where, аватар: avatar, семя: message.authorId, наИмя: () => store.openProfile({ steamId64: message.authorId, name: authorName }) }}
            onClose={close}
          />
        </PanelGuard>
      ) : null}
    </>
  );
}

function ThreadChip({ message }: { message: Message }) {
  const feed = useFeedActions();
  const thread = message.thread!;
  const count = thread.messageCount === 0 ? 'Нет сообщений' : `${thread.messageCount} ${склонение(thread.messageCount, ['сообщение', 'сообщения', 'сообщений'])}`;
  const unread = store.useApp((state) => (state.threadUnread[thread.id] ?? 0) > 0);
  const mentioned = store.useApp((state) => state.threadMentioned[thread.id] === true);
  const last = thread.lastAuthorName && thread.lastMessageAt ? `последнее от ${thread.lastAuthorName} ${relativeTime.relative(thread.lastMessageAt)}` : null;
  const label = `Ветка «${thread.name}», ${count}${last ? `, ${last}` : ''}${thread.archived ? ', в архиве' : ''}${thread.locked ? ', заблокирована' : ''}${unread ? ', непрочитанные' : ''}${mentioned ? ', есть упоминание' : ''}. Открыть`;
  return (
    <button type="button" className="msg-thread" data-thread-id={thread.id} aria-label={label} onClick={() => void store.openThread(thread.id, feed.channelId)}>
      <ChatsCircle size={16} aria-hidden="true" />
      <strong>{thread.name}</strong>
      <span>{count}</span>
      {last ? <span className="msg-thread-last">{last}</span> : null}
      {thread.archived ? <span className="msg-thread-mark">В архиве</span> : null}
      {thread.locked ? <span className="msg-thread-mark">Заблокирована</span> : null}
      {unread ? <span className="msg-thread-mark">Непрочитанные</span> : null}
      {mentioned ? <span className="msg-thread-mark msg-thread-mention">Упоминание</span> : null}
    </button>
  );
}

function Toolbar({ message, mayReact, canEdit, onReply, onEdit, onForward, thread, onMore, onPicker, menuOpen }: {
  message: Message;
  mayReact: boolean;
  canEdit: boolean;
  onReply: () => void;
  onEdit: () => void;
  onForward: () => void;
  thread: { label: string; open: () => void } | null;
  onMore: (rect: DOMRect) => void;
  onPicker: (rect: DOMRect) => void;
  menuOpen: boolean;
}) {
  const onKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const buttons = [...event.currentTarget.querySelectorAll<HTMLButtonElement>('button')];
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const go = (index: number) => buttons[(index + buttons.length) % buttons.length]?.focus();
    if (event.key === 'ArrowRight') go(at + 1);
    else if (event.key === 'ArrowLeft') go(at - 1);
    else if (event.key === 'Home') go(0);
    else if (event.key === 'End') go(buttons.length - 1);
    else return;
    event.preventDefault();
  };
  const reacted = (emoji: string) => message.reactions.some((reaction) => reaction.emoji === emoji && reaction.mine);
  return (
    <div className="msg-toolbar" role="toolbar" aria-label="Действия над сообщением" onKeyDown={onKey}>
      {mayReact ? (
        <>
          {QUICK_REACTIONS.slice(0, 3).map((emoji) => (
            <button key={emoji} type="button" aria-label={`Поставить реакцию ${emoji}`} data-tip={`Реакция ${emoji}`} aria-pressed={reacted(emoji)} onClick={() => void store.toggleReaction(message.id, emoji)}>
              {emoji}
            </button>
          ))}
          <span className="msg-toolbar-sep" aria-hidden="true" />
          <button type="button" aria-label="Добавить реакцию" data-tip="Добавить реакцию" onClick={(event) => onPicker(event.currentTarget.getBoundingClientRect())}>
            <Smiley size={18} />
          </button>
        </>
      ) : null}
      {canEdit ? (
        <button type="button" aria-label="Редактировать" data-tip="Редактировать" onClick={onEdit}>
          <PencilSimple size={18} />
        </button>
      ) : null}
      <button type="button" aria-label="Ответить" data-tip="Ответить" onClick={onReply}>
        <ArrowBendUpLeft size={18} />
      </button>
      {message.poll ? null : (
        <button type="button" aria-label="Переслать" data-tip="Переслать" onClick={onForward}>
          <ShareFat size={18} />
        </button>
      )}
      {thread ? (
        <button type="button" aria-label={thread.label} data-tip={thread.label} onClick={thread.open}>
          <ChatsCircle size={18} />
        </button>
      ) : null}
      <button type="button" aria-label="Другие действия" data-tip="Другие действия" aria-expanded={menuOpen} onClick={(event) => onMore(event.currentTarget.getBoundingClientRect())}>
        <DotsThree size={18} weight="bold" />
      </button>
    </div>
  );
}

/** Cards, media or a poll under the text. */
const carriesBlocks = (message: Message): boolean =>
  !!(message.invite || message.preview || message.poll || message.sticker || message.gif || message.bot?.cards?.length || message.bot?.components?.length || message.attachments.length > 0);

function MessageRowView({ message, record, fresh, flash, canManage, selecting, selected, onPick }: MessageRowProps) {
  const feed = useFeedActions();
  const look = useAuthor(message);
  const { name, avatar } = look;
  const members = store.useApp((state) => state.guild?.members);
  const nameOf = useCallback((id: string) => {
    const member = members?.find((item) => item.steamId64 === id);
    return member ? member.nickname || member.name : null;
  }, [members]);
  const pinned = store.useApp((state) => state.pins[message.channelId]?.includes(message.id) ?? false);
  const guildId = store.useApp((state) => (feed.isDm ? null : (state.guild?.id ?? null)));
  const threadMask = store.useApp((state) => (feed.rights.threads ? (state.guild?.channelPerms?.[message.channelId] ?? state.guild?.me?.permissions) : undefined));
  const editing = useComposerTargets((state) => state.editing?.messageId === message.id);
  const [menu, setMenu] = useState<MenuState | null>(null);
  const [picker, setPicker] = useState<{ x: number; y: number } | null>(null);
  const closePicker = useCallback(() => setPicker(null), []);
  const [sheet, setSheet] = useState<UnderPointer | null>(null);
  const [personMenu, setPersonMenu] = useState<{ x: number; y: number; items: MenuItem[] } | null>(null);
  const openPersonMenu = (event: ReactMouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    const person = { steamId64: message.authorId, name, avatar };
    const me = useSession.getState().user?.steamId64 ?? '';
    void store.loadSharedGuilds(message.authorId);
    const opening = captureOpening(() => feed.channelId);
    setPersonMenu({ x: event.clientX, y: event.clientY, items: personItems(person, { guildId }, store.useApp.getState(), me, opening, store.useSharedGuilds.getState().lists[message.authorId]) });
  };
  const isConfirmed = !message.id.startsWith('pending-');
  const system = isSystemKind(message.kind);
  const threadLabel = feed.rights.threads && isConfirmed ? store.threadActionLabel(message, threadMask) : null;
  const openPicker = useCallback(() => {
    const rect = document.getElementById(`msg-${message.id}`)?.querySelector('.msg-main')?.getBoundingClientRect();
    setPicker({ x: rect?.left ?? 100, y: (rect?.bottom ?? 100) + 4 });
  }, [message.id]);
  const handlers = useMemo(
    () => rowHandlers(message, name, { feed, rights: feed.rights, guildId, mine: record.mine, pinned, threadLabel, openPicker }),
    [message, name, feed, guildId, record.mine, pinned, threadLabel, openPicker],
  );
  const items = useMemo(() => buildMsgActions(message, record.mine, canManage, handlers, pinned, feed.rights.pin, !feed.isDm), [message, record.mine, canManage, handlers, pinned, feed.rights.pin, feed.isDm]);
  const touch = useTouchGestures({
    enabled: isConfirmed && !system && !selecting && !editing,
    onLongPress: (target, x, y) => setSheet(underPointer(target, x, y)),
    onLongPressChip: (emoji) => feed.openReactions(message.id, emoji),
    onSwipeReply: handlers.reply,
  });

  const onContextMenu = useCallback(
    (event: ReactMouseEvent) => {
      const target = event.target as HTMLElement;
      if (!isConfirmed || target.closest('input, textarea, [contenteditable="true"]') || !matchMedia('(hover: hover)').matches) return;
      event.preventDefault();
      setMenu({ x: event.clientX, y: event.clientY, from: 'щелчок', under: underPointer(target, event.clientX, event.clientY) });
    },
    [isConfirmed],
  );

  if (system) return <SystemRow message={message} record={record} />;

  const classes = ['msg'];
  if (fresh) classes.push('свежее');
  if (record.grouped) classes.push('grouped');
  if (message.pending) classes.push('pending');
  if (message.загрузка) classes.push('uploading');
  if (message.failed) classes.push('failed');
  if (flash) classes.push('flash');
  if (record.iMentioned) classes.push('mentioned');
  if (editing) classes.push('editing');
  const quickReactions: QuickAction[] | undefined = feed.rights.react
    ? QUICK_REACTIONS.map((emoji) => ({
        key: emoji,
        label: `${message.reactions.some((reaction) => reaction.emoji === emoji && reaction.mine) ? 'Убрать' : 'Поставить'} реакцию ${emoji}`,
        content: emoji,
        onClick: () => void store.toggleReaction(message.id, emoji),
      }))
    : undefined;

  return (
    <div
      id={`msg-${message.id}`}
      className={classes.join(' ')}
      data-selected={selected ? '' : undefined}
      data-selecting={selecting ? '' : undefined}
      data-pickable={selecting && onPick ? '' : undefined}
      data-menu-open={menu ? '' : undefined}
      data-react-open={picker ? '' : undefined}
      data-reply={message.replyTo || message.bot?.via ? '' : undefined}
      data-blocks={carriesBlocks(message) ? '' : undefined}
      onContextMenu={onContextMenu}
      onClickCapture={(event) => {
        if (touch.swallowClick()) {
          event.stopPropagation();
          event.preventDefault();
          return;
        }
        if (selecting && onPick) {
          event.preventDefault();
          onPick(event.shiftKey);
        }
      }}
      {...touch.handlers}
    >
      {message.replyTo ? <ReplyQuote message={message} /> : null}
      {!message.replyTo && message.bot?.via ? (
        <p className="msg-via">
          <Avatar name={message.bot.via.name} seed={message.bot.via.userId} size={16} /> {message.bot.via.name} {message.bot.via.command ? `использует /${message.bot.via.command}` : 'нажимает на элемент бота'}
        </p>
      ) : null}
      <div className="msg-gutter">
        {record.grouped ? (
          <time className="msg-hover-time" dateTime={message.createdAt}>
            {record.timeLabel}
          </time>
        ) : (
          <button type="button" className="msg-avatar" aria-label={`Профиль ${name}`} onClick={(event) => store.openProfile({ steamId64: message.authorId, name, guildId }, rectOf(event.currentTarget))} onContextMenu={openPersonMenu}>
            <Avatar name={name} seed={message.authorId} src={avatar} size={38} рамка={look.frame} />
          </button>
        )}
      </div>
      <div className="msg-main">
        {record.grouped ? null : (
          <p className="msg-head">
            <button type="button" className="msg-name" {...nameStyleAttributes(look.nameStyle)} onClick={(event) => store.openProfile({ steamId64: message.authorId, name, guildId }, rectOf(event.currentTarget))} onContextMenu={openPersonMenu}>
              {name}
            </button>
            <BadgeRow keys={look.badges} />
            {look.tag ? <ServerTagMark tag={look.tag} /> : null}
            {message.bot || BOT_USER_ID.test(message.authorId) ? (
              <span className="msg-bot-tag" title={message.bot?.hook ? 'Сообщение пришло через вебхук' : 'Это бот'}>
                бот
              </span>
            ) : null}
            <time dateTime={message.createdAt}>{record.timeLabel}</time>
            {pinned ? (
              <button type="button" className="msg-pinned" data-tip="Открыть закреплённые" onClick={feed.openPins}>
                <PushPin size={12} aria-hidden="true" /> Закреплено
              </button>
            ) : null}
          </p>
        )}
        {record.grouped && pinned ? (
          <button type="button" className="msg-pinned" data-tip="Открыть закреплённые" onClick={feed.openPins}>
            <PushPin size={12} aria-hidden="true" /> Закреплено
          </button>
        ) : null}
        <RowBody message={message} hasText={record.естьТекст} editing={editing} confirmed={isConfirmed}>
          {message.sticker ? <MessageStickerArt sticker={message.sticker} /> : null}
          {message.gif ? <GifMessage gif={message.gif} starrable={isConfirmed} /> : null}
          {message.poll ? (
            <PollCard poll={message.poll} mayVote={isConfirmed} onVote={(indices) => store.votePoll(message.id, indices)} onClosePoll={record.mine || (!feed.isDm && canManage) ? handlers.closePoll : null} />
          ) : null}
        </RowBody>
        <Attachments message={message} guildId={guildId} authorName={name} avatar={avatar} timeLabel={record.timeLabel} where={feed.isDm ? '' : `#${feed.channelName}`} />
        {message.загрузка ? <QueuedUploads row={message} onRetry={() => retryQueuedUploads(message)} /> : null}
        <ReactionChips
          message={message}
          mayReact={feed.rights.react && isConfirmed}
          nameOf={nameOf}
          onOpenList={(emoji) => feed.openReactions(message.id, emoji)}
          onAdd={() => handlers.react()}
        />
        {message.failed ? <FailedSend message={message} /> : null}
        {message.thread ? <ThreadChip message={message} /> : null}
      </div>
      {isConfirmed && !selecting ? (
        <Toolbar
          message={message}
          mayReact={feed.rights.react}
          canEdit={handlers.edit !== null}
          onReply={handlers.reply}
          onEdit={() => handlers.edit?.()}
          onForward={handlers.forward}
          thread={handlers.thread}
          menuOpen={menu?.from === 'кнопка'}
          onMore={(rect) => setMenu((open) => (open?.from === 'кнопка' ? null : { x: rect.right - 286, y: rect.bottom, from: 'кнопка' }))}
          onPicker={(rect) => setPicker({ x: rect.left, y: rect.bottom + 4 })}
        />
      ) : null}
      {menu ? <ContextMenu x={menu.x} y={menu.y} width={286} items={withPointerEntries(menu.under ?? null, items, pointerActions)} ariaLabel="Действия над сообщением" quickActions={quickReactions} onClose={() => setMenu(null)} /> : null}
      {personMenu ? <ContextMenu x={personMenu.x} y={personMenu.y} items={personMenu.items} ariaLabel={name} onClose={() => setPersonMenu(null)} /> : null}
      {picker ? <ReactionEmojiPicker at={picker} guildId={guildId} otherServers onPick={(emoji) => void store.toggleReaction(message.id, emoji)} onClose={closePicker} /> : null}
      {sheet ? <ActionSheet title={name} items={withPointerEntries(sheet, items, pointerActions)} message={message} onClose={() => setSheet(null)} onMoreReactions={() => setPicker({ x: window.innerWidth / 2 - 130, y: window.innerHeight / 2 })} /> : null}
    </div>
  );
}

export const MessageRow = memo(MessageRowView);
