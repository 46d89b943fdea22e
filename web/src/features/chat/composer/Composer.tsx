// The writing area under the message list: the draft field with its markup mirror, completion, the
// reply bar, staged files, the notes that say why one cannot write, the counter and the keys.
import { Gif, PaperPlaneRight, Smiley, Sticker } from '@phosphor-icons/react';
import { useShallow } from 'zustand/react/shallow';
import type { Expression } from '../../../kit/ExpressionTabs';
import type { GuildSticker } from '../../../shared/wire/bots';
import type { PickerCustomEmoji } from '../emoji/pickerSections';
import { ExpressionPicker, preloadExpression } from '../expressions/ExpressionPicker';
import type { GifChoice } from '../gifs/GifPicker';
import { messageGif } from '../gifs/gifRecords';
import { reportGifShare } from '../gifs/gifShareReport';
import { draftGoesAlong, favouriteAttachment, stickerRecord, withEmoji } from './expressionSends';
import { useEffect, useMemo, useRef, useState, type ChangeEvent, type FocusEvent, type KeyboardEvent } from 'react';
import { pushLayer } from '../../../kit/layers';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import type { Message } from '../../../store';
import { pastedAsDrop, transferFiles } from '../pasteFiles';
import { attachFiles, attachmentLimit, keepAttachContext, sendVoiceNote, sendWithUploads, type AttachContext } from '../staging/attach';
import { RecordButton } from '../voice/RecordButton';
import { useVoiceConnected } from '../media/callActivity';
import { длительностьМедиа } from '../../../shared/messages';
import { slowmodeWords } from '../../../shared/slowmodeWords';
import { DropOverlay } from '../staging/DropOverlay';
import { StagingArea } from '../staging/StagingArea';
import { CompletionList, optionId } from './CompletionList';
import { completionRows, insertionOf, type CompletionRow, type CompletionSource } from './completion';
import { clearReply, startEditing, useComposerTargets, type ReplyTarget } from '../composerTargets';
import { newestEditable } from './editing';
import { FormattingBar, MarkupMirror, handleFormatKey } from '../formatting';
import { PlusMenu, type PlusAction } from './PlusMenu';
import { plusItems as plusMenuItems } from './plusItems';
import { PollDialog } from '../polls/PollDialog';
import { ReplyBar } from './ReplyBar';
import { composerRights, type Writer } from './rights';
import { completionAt, counterOf, maySend, mentionsToSend, placeholderOf, sendTip, slowSecondsLeft, type Completion } from './rules';
import { useAutoGrow } from './useAutoGrow';
import { useMediaQuery } from './useMediaQuery';
import { useTicker } from './useTicker';
import { nameIn } from '../../../shared/nameCase';

const TYPING_GAP_MS = 2000;
const NO_EMOJI: PickerCustomEmoji[] = [];
const NOTICE_MS = 4000;

function useWriter(): Writer | null {
  const user = useSession((state) => state.user) as { steamId64?: string; level?: unknown; levelUntil?: unknown; ceilings?: Record<string, unknown> } | null;
  // Rebuilt when the grace of a subscription runs out, so the limits are read again.
  const level = store.usePersonLevel(user?.level, user?.levelUntil);
  return useMemo(() => (user?.steamId64 ? { id: user.steamId64, level, levelUntil: user.levelUntil, ceilings: user.ceilings ?? null } : null), [user, level]);
}

function useCompletionSource(channelId: string, selfId: string | null, mayMentionEveryone: boolean): CompletionSource {
  const guild = store.useApp((state) => state.guild);
  const dm = store.useApp((state) => state.dms.find((item) => item.id === channelId));
  const feed = store.useApp((state) => state.messages[channelId]);
  return useMemo(() => {
    const members = (guild && !dm ? guild.members : (dm?.members ?? [])).map((member) => ({
      id: member.steamId64,
      name: member.nickname || member.name,
      recordName: member.name,
      account: member.name,
      avatar: member.avatar,
      bot: false,
    }));
    const channels = guild && !dm ? [...guild.channels].filter((channel) => store.isReadableChannel(guild, channel)).sort((a, b) => a.position - b.position) : [];
    return {
      channels,
      categories: new Map((guild?.categories ?? []).map((category) => [category.id, category.name])),
      roles: guild && !dm ? (guild.roles ?? []) : [],
      members,
      authors: feed ? feed.map((message) => ({ id: message.authorId, name: message.authorName, avatar: message.authorAvatar })) : [],
      selfId,
      mayMentionEveryone,
    };
  }, [guild, dm, feed, selfId, mayMentionEveryone]);
}

/** The message a send answers: the feed's copy, else what the row handed over. */
const replyRecord = (target: ReplyTarget | null, live: Message | undefined): Message | null =>
  target ? (live ?? ({ ...target, channelId: '', attachments: [], reactions: [], replyTo: null, createdAt: '' } as unknown as Message)) : null;

export interface ComposerProps {
  channelId: string;
  /** The view decided the user may not write here (an archived thread, a closed conversation). */
  composerBlocked?: boolean;
  thread?: boolean;
}

/** Picked mentions, completion and the ping toggle belong to one channel visit and one sign-in. */
export function Composer(props: ComposerProps) {
  const writer = useWriter();
  return <ComposerBody key={`${props.channelId}|${writer?.id ?? ''}`} {...props} writer={writer} />;
}

function ComposerBody({ channelId, composerBlocked = false, thread = false, writer }: ComposerProps & { writer: Writer | null }) {
  const selfId = writer?.id ?? null;
  const narrow = useMediaQuery('(max-width: 560px)');
  const coarse = useMediaQuery('(pointer: coarse)');
  const draft = store.useApp((state) => state.drafts[channelId] ?? '');
  const staged = store.useApp((state) => state.staged[channelId]) ?? [];
  const tiles = store.useApp((state) => state.едущие[channelId]) ?? [];
  const slowUntil = store.useApp((state) => state.slowUntil[channelId]);
  const wsUp = store.useApp((state) => state.wsUp);
  const channel = store.useApp((state) => state.guild?.channels.find((item) => item.id === channelId) ?? null);
  const dm = store.useApp((state) => state.dms.find((item) => item.id === channelId) ?? null);
  const hasTimeout = store.useApp((state) => (selfId ? selfId in state.timeouts : false));
  const reply = useComposerTargets((state) => (state.reply?.channelId === channelId ? state.reply.target : null));
  const replyGone = store.useApp((state) => (reply ? state.deletedMessageIds.has(reply.id) : false));
  const replied = store.useApp((state) => (reply ? state.messages[channelId]?.get(reply.id) : undefined));

  const now = useTicker(500, (channel?.slowmode ?? 0) > 0 || hasTimeout);
  const rights = store.useApp(useShallow((state) => composerRights(state, channelId, writer, composerBlocked, now)));
  const slowLeft = rights.bypassSlowmode ? 0 : slowSecondsLeft(slowUntil, now);
  const slowWait = slowLeft > 0;
  const timedOut = rights.timedOutUntil !== null;
  const frozen = rights.readOnly || timedOut;

  const field = useRef<HTMLTextAreaElement>(null);
  const files = useRef<HTMLInputElement>(null);
  const lastTyping = useRef(0);
  // Firefox pastes only the first of several files from the file manager; the staged hint says so.
  const [firefoxNote, setFirefoxNote] = useState({ channelId: '', on: false });
  const [ping, setPing] = useState(true);
  const [picked, setPicked] = useState<{ id: string; name: string }[]>([]);
  const [completion, setCompletion] = useState<Completion | null>(null);
  const [active, setActive] = useState(0);
  const [notice, setNotice] = useState('');
  const composing = useRef(false);
  const [expression, setExpression] = useState<Expression | null>(null);
  const [expressionRow, setExpressionRow] = useState<HTMLDivElement | null>(null);
  const guildId = store.useApp((state) => (dm ? null : (state.guild?.id ?? null)));
  const guildName = store.useApp((state) => (dm ? null : (state.guild?.name ?? null)));
  const custom = store.useApp((state) => (guildId ? (state.emoji[guildId] as PickerCustomEmoji[] | undefined) : undefined)) ?? NO_EMOJI;

  const source = useCompletionSource(channelId, selfId, rights.mayMentionEveryone);
  const rows = useMemo(() => (completion ? completionRows(completion.sigil, completion.query, source) : []), [completion, source]);

  // The reply belongs to one channel visit.
  useEffect(() => () => clearReply(), [channelId]);

  useEffect(() => {
    if (reply && replyGone) clearReply();
  }, [reply, replyGone]);

  // Escape cancels the reply; the layer outlives navigation.
  useEffect(() => {
    if (!reply) return;
    const release = pushLayer(clearReply, { приПереходе: 'оставить' });
    field.current?.focus();
    return release;
  }, [reply]);

  useEffect(() => {
    if (notice === '') return;
    const timer = setTimeout(() => setNotice(''), NOTICE_MS);
    return () => clearTimeout(timer);
  }, [notice]);

  useAutoGrow(field, draft);

  const sendState = { draft, staged: staged.length, tiles: tiles.length, readOnly: rights.readOnly, timedOut, slowWait, limit: rights.limit };
  const canSend = maySend(sendState);
  const counter = counterOf(draft.length, rights.limit);

  // A select event that leaves the same completion (React reports one on the first key after typing)
  // must keep the active row, or the first ArrowDown is lost.
  const evaluateCompletion = (text: string, caret: number) => {
    const next = completionAt(text.slice(0, caret), source.channels.length > 0);
    const same = next !== null && completion !== null && next.start === completion.start && next.query === completion.query && next.sigil === completion.sigil;
    if (same) return;
    setCompletion(next);
    setActive(0);
  };

  const onChange = (event: ChangeEvent<HTMLTextAreaElement>) => {
    const text = event.target.value;
    store.setDraft(channelId, text);
    evaluateCompletion(text, event.target.selectionStart ?? text.length);
    if (text !== '' && Date.now() - lastTyping.current >= TYPING_GAP_MS) {
      lastTyping.current = Date.now();
      store.sendTyping(channelId);
    }
  };

  const pick = (row: CompletionRow) => {
    const element = field.current;
    if (!completion || !element) return;
    const caret = element.selectionStart ?? draft.length;
    const insertion = insertionOf(row);
    const next = draft.slice(0, completion.start) + insertion + draft.slice(caret);
    store.setDraft(channelId, next);
    if (row.kind === 'user') setPicked((list) => (list.some((item) => item.id === row.id) ? list : [...list, { id: row.id, name: row.name }]));
    setCompletion(null);
    const at = completion.start + insertion.length;
    requestAnimationFrame(() => {
      element.focus();
      element.setSelectionRange(at, at);
    });
  };

  const clearAfterSend = () => {
    store.setDraft(channelId, '');
    store.setStaged(channelId, []);
    store.очиститьОшибкиЗагрузки(channelId);
    clearReply();
    setPicked([]);
    setCompletion(null);
    store.markRead(channelId);
  };

  const armSlowmode = () => {
    if (rights.slowmode > 0 && !rights.bypassSlowmode && wsUp) store.armSlowmode(channelId, rights.slowmode);
  };

  const submit = () => {
    if (!canSend) return;
    const mentions = mentionsToSend(picked, draft, selfId, reply, ping);
    armSlowmode();
    if (tiles.length > 0) {
      if (sendWithUploads(channelId, draft, replyRecord(reply, replied), mentions) === null) return;
      clearAfterSend();
      setNotice('Сообщение отправится, как только загрузятся файлы');
      return;
    }
    store.send({ content: draft, attachments: staged, replyTo: replyRecord(reply, replied), mentions, channelId });
    clearAfterSend();
  };

  const openExpression = (kind: Expression) => setExpression((open) => (open === kind ? null : kind));
  const closeExpression = () => setExpression(null);
  const [pollOpen, setPollOpen] = useState(false);
  const plusItems = plusMenuItems({ narrow, direct: dm?.type === 'dm', uploading: tiles.length > 0, frozen, slowWait, timedOut, rights });
  const onPlus = (action: PlusAction) => {
    if (action === 'attach') files.current?.click();
    else if (action === 'poll') setPollOpen(true);
    else openExpression(action === 'gif' ? 'gif' : 'стикеры');
  };
  const uploadCommand = () => {
    if (!frozen && rights.mayAttach) files.current?.click();
  };
  const focusField = () => requestAnimationFrame(() => field.current?.focus());

  const sendSticker = (sticker: GuildSticker) => {
    if (frozen || slowWait) return;
    armSlowmode();
    if (selfId) store.rememberRecent(selfId, sticker.id);
    const record = stickerRecord(sticker);
    if (draftGoesAlong(tiles.length, draft.length, rights.limit)) {
      const mentions = mentionsToSend(picked, draft, selfId, reply, ping);
      store.send({ content: draft, attachments: staged, replyTo: replyRecord(reply, replied), mentions, channelId, sticker: record });
      clearAfterSend();
    } else {
      store.send({ content: '', channelId, sticker: record });
    }
    focusField();
  };

  const sendGif = (choice: GifChoice) => {
    if (frozen || slowWait || !rights.mayAttach) return;
    armSlowmode();
    if ('favourite' in choice) store.send({ content: '', channelId, attachments: [favouriteAttachment(choice.favourite)] });
    else if (store.send({ content: '', channelId, gif: messageGif(choice.gif) }) !== null && choice.access) reportGifShare(choice.access, choice.gif.slug, choice.query);
    focusField();
  };

  const pickEmoji = (code: string) => {
    store.setDraft(channelId, withEmoji(store.useApp.getState().drafts[channelId] ?? '', code));
    focusField();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (frozen || composing.current || event.nativeEvent.isComposing || event.keyCode === 229) return;
    if (handleFormatKey(event)) return;
    if (rows.length > 0) {
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        const step = event.key === 'ArrowDown' ? 1 : -1;
        setActive((index) => (index + step + rows.length) % rows.length);
        return;
      }
      if (event.key === 'Enter' || event.key === 'Tab') {
        event.preventDefault();
        pick(rows[Math.min(active, rows.length - 1)]);
        return;
      }
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        setCompletion(null);
        return;
      }
    }
    const plain = !event.shiftKey && !event.altKey && !event.ctrlKey && !event.metaKey;
    if (event.key === 'ArrowUp' && plain && draft === '') {
      const feed = store.useApp.getState().messages[channelId];
      const own = feed ? newestEditable(feed, selfId) : null;
      if (own) {
        event.preventDefault();
        startEditing(channelId, own.id);
      }
      return;
    }
    if (event.key === 'Enter' && !event.shiftKey && !coarse) {
      event.preventDefault();
      submit();
    }
  };

  const onBlur = (event: FocusEvent<HTMLTextAreaElement>) => {
    const to = event.relatedTarget as HTMLElement | null;
    if (to?.closest('.ctx-menu')) {
      to.closest('.ctx-menu')?.addEventListener('focusout', () => setCompletion(null), { once: true });
      return;
    }
    setCompletion(null);
  };

  const directName = dm ? (dm.name ?? dm.members.find((member) => member.steamId64 !== selfId)?.name ?? '') : channel?.type === 'voice' ? channel.name : null;
  const placeholder = placeholderOf({
    timedOutUntil: rights.timedOutUntil,
    readOnly: rights.readOnly,
    slowLeft,
    staged: staged.length > 0,
    narrow,
    thread,
    directName: dm && !dm.name && directName !== null ? nameIn(directName, 'dative') : directName,
    channelName: channel?.name ?? '',
  });

  const slowNote = () => {
    if (rights.slowmode <= 0) return null;
    if (slowWait && !rights.bypassSlowmode) {
      return (
        <span className="composer-note composer-slow">
          <span className="sr-only">Медленный режим: подождите перед следующим сообщением</span>
          <span aria-hidden="true">{narrow ? 'Медленный режим: ещё ' : 'Медленный режим: следующее сообщение через '}{slowLeft} с</span>
        </span>
      );
    }
    const words = slowmodeWords(rights.slowmode);
    return (
      <span className="composer-note composer-quiet" title={`Медленный режим: одно сообщение раз в ${words}`}>
        {narrow ? 'Медленный режим: раз в' : 'Медленный режим: одно сообщение раз в'} {words}
      </span>
    );
  };

  const attachContext = useMemo<AttachContext>(
    () => ({
      channelId,
      readOnly: rights.readOnly,
      timedOut,
      mayAttach: rights.mayAttach,
      limit: attachmentLimit(),
      isCurrent: () => store.видимаяЛента(store.useApp.getState()) === channelId,
    }),
    [channelId, rights.readOnly, timedOut, rights.mayAttach],
  );
  useEffect(() => keepAttachContext(attachContext), [attachContext]);
  const [root, setRoot] = useState<HTMLDivElement | null>(null);
  const [voice, setVoice] = useState<'держу' | 'закреплено' | null>(null);
  const voiceConnected = useVoiceConnected();

  return (
    <div ref={setRoot} className="composer" data-composer="" data-narrow={narrow || undefined} data-voice={voice ?? undefined}>
      <DropOverlay context={attachContext} anchor={root} placeName={dm ? (directName ?? '') : (channel?.name ?? '')} direct={dm !== null} />
      {reply ? (
        <ReplyBar
          target={reply}
          live={replied}
          selfId={selfId}
          ping={ping}
          onTogglePing={() => setPing((on) => !on)}
          onCancel={() => {
            clearReply();
            if (!narrow) field.current?.focus();
          }}
        />
      ) : null}
      <StagingArea channelId={channelId} limit={attachmentLimit()} firefoxNote={firefoxNote.on && firefoxNote.channelId === channelId} />
      {completion && rows.length > 0 ? <CompletionList rows={rows} active={active} sigil={completion.sigil} onPick={pick} /> : null}
      <div className="composer-row">
        <PlusMenu narrow={narrow} disabled={frozen} items={plusItems} onPick={onPlus} onUploadCommand={uploadCommand} />
        <input
          ref={files}
          type="file"
          multiple
          hidden
          onChange={(event) => {
            const chosen = [...(event.target.files ?? [])];
            event.target.value = '';
            if (chosen.length > 0) void attachFiles(attachContext, chosen);
          }}
        />
        <div className="composer-field">
          <textarea
            ref={field}
            data-область-фокус=""
            rows={1}
            value={draft}
            placeholder={placeholder}
            aria-label={placeholder}
            readOnly={frozen}
            aria-autocomplete="list"
            aria-activedescendant={completion && rows.length > 0 ? optionId(active) : undefined}
            onChange={onChange}
            onKeyDown={onKeyDown}
            onPaste={(event) => {
              const pasted = transferFiles(event.clipboardData);
              if (pasted.length === 0) return;
              event.preventDefault();
              setFirefoxNote({ channelId, on: pastedAsDrop(event.clipboardData) });
              void attachFiles(attachContext, pasted);
            }}
            onSelect={(event) => {
              if (completion) evaluateCompletion(event.currentTarget.value, event.currentTarget.selectionStart ?? 0);
            }}
            onBlur={onBlur}
            onCompositionStart={() => (composing.current = true)}
            onCompositionEnd={() => (composing.current = false)}
          />
          <MarkupMirror text={draft} field={field} />
          <FormattingBar field={field} />
        </div>
        <div className="composer-expressions" ref={setExpressionRow}>
          {narrow ? null : (
            <button
              type="button"
              aria-label="Выбрать GIF"
              data-tip={rights.mayAttach ? 'GIF' : 'В этом канале нельзя прикладывать файлы'}
              aria-expanded={expression === 'gif'}
              disabled={frozen || !rights.mayAttach}
              onPointerEnter={() => preloadExpression('gif')}
              onClick={() => openExpression('gif')}
            >
              <Gif size={20} aria-hidden="true" />
            </button>
          )}
          {narrow ? null : (
            <button type="button" aria-label="Выбрать стикер" data-tip="Стикеры" aria-expanded={expression === 'стикеры'} disabled={frozen} onPointerEnter={() => preloadExpression('стикеры')} onClick={() => openExpression('стикеры')}>
              <Sticker size={20} aria-hidden="true" />
            </button>
          )}
          <button type="button" aria-label="Выбрать эмодзи" data-tip="Эмодзи" aria-expanded={expression === 'эмодзи'} disabled={frozen} onPointerEnter={() => preloadExpression('эмодзи')} onClick={() => openExpression('эмодзи')}>
            <Smiley size={20} aria-hidden="true" />
          </button>
        </div>
        {rights.mayAttach ? (
          <RecordButton
            заперто={frozen || slowWait}
            звонокИдёт={voiceConnected}
            onАктивна={setVoice}
            onОтправить={(result) =>
              void sendVoiceNote(attachContext, result.файл, `Голосовое сообщение, ${длительностьМедиа(result.длительность)}`, {
                duration: result.длительность,
                waveform: result.waveform,
                current: attachContext.isCurrent,
              })
            }
            onClosed={(byFinger) => {
              if (!byFinger) field.current?.focus();
            }}
          />
        ) : null}
        <button type="button" className="composer-send" aria-label="Отправить" title={sendTip(sendState)} disabled={!canSend} onClick={submit}>
          <PaperPlaneRight size={20} aria-hidden="true" />
        </button>
      </div>
      {expression ? (
        <ExpressionPicker
          kind={expression}
          anchor={expressionRow}
          guildId={guildId}
          guildName={guildName}
          custom={custom}
          externalStickers={rights.mayExternalStickers}
          onEmoji={pickEmoji}
          onSticker={sendSticker}
          onGif={sendGif}
          onUpload={() => files.current?.click()}
          onSwitch={setExpression}
          onClose={closeExpression}
        />
      ) : null}
      {pollOpen ? (
        <PollDialog
          limit={rights.pollOptions}
          onPublish={(poll) => store.send({ content: '', poll, channelId })}
          onClose={() => setPollOpen(false)}
        />
      ) : null}
      <div className="composer-foot">
        {timedOut ? <span className="composer-note">Вы в тайм-ауте на этом сервере — писать можно с {rights.timedOutUntil}</span> : null}
        {!timedOut && rights.readOnly && draft !== '' ? <span className="composer-note">В этом канале можно только читать</span> : null}
        {!timedOut && !rights.readOnly ? slowNote() : null}
        {counter ? (
          <span className="composer-counter" data-over={counter.over || undefined}>
            {counter.text}
            {rights.subscriptionLimit !== null ? (
              <>
                {' · '}
                <button type="button" className="composer-upsell" onClick={() => store.openSettings('subscription')}>
                  с подпиской {rights.subscriptionLimit}
                </button>
              </>
            ) : null}
          </span>
        ) : null}
        <span className="sr-only" role="status">
          {notice}
        </span>
      </div>
    </div>
  );
}
