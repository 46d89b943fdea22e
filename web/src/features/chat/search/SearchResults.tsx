// The results column: the field on top, then the run's title, notes, failures, and the found
// messages grouped by channel, with the next page and a jump to each.
import { ArrowLeft, CaretDown, X } from '@phosphor-icons/react';
import { useVirtualizer } from '@tanstack/react-virtual';
import { Fragment, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { BadgeRow } from '../../../kit/Badges';
import { ServerTagMark } from '../../../kit/ServerTagMark';
import { nameStyleAttributes } from '../../../kit/cosmeticLook';
import { ContextMenu } from '../../menus';
import { видВложения } from '../../../shared/attachments';
import { склонение } from '../../../shared/text';
import type { WireMessage } from '../../../shared/wire/chat';
import { BOT_USER_ID } from '../../../shared/wire/common';
import * as store from '../../../store';
import { SearchField } from './SearchField';
import { SearchFiltersModal } from './SearchFiltersModal';
import { isFinalFailure, type ThreadContext } from './searchReply';
import { wordsOf, type RunPlace } from './searchRequest';
import { useSearch, закрытьВыдачу, исполнить, очистить, showMore, повторить, поставитьПорядок, открытьФильтры, открытьЛист, войтиВМесто, type SearchShown } from './searchState';
import type { ChannelChoice, Person } from './suggestions';
import { WHOLE_SERVER, type SearchDraft } from './tokens';
import { PreviewPicture } from '../attachments/PreviewPicture';
import { useAuthor } from '../rows/useAuthor';
import { topColour } from '../../../shared/roleColour';
import { ResultFile, ResultGif, ResultSticker } from './ResultMedia';
import './search.css';

const PREVIEW_MAX = 600;
const MARKS_MAX = 6;
const IMAGES_MAX = 4;
const FILES_MAX = 3;
const PEOPLE_MAX = 400;

export const подписьЧисла = (n: number, more = false): string => `${n}${more ? '+' : ''} ${склонение(n, ['результат', 'результата', 'результатов'])}`;

export interface SearchResultsProps {
  channelId: string;
  guildId: string | null;
  placeName: string;
  onClose: () => void;
  /** On phones: a full-screen sheet with a way back instead of a column beside the chat. */
  лист?: boolean;
}

const SHEET_HINT = 'Наберите слово или выберите отбор — «от», «имеет», «с упоминанием», — и нажмите «Найти».';

/** The words marked where they occur, at most six times. */
export function marked(text: string, words: string): ReactNode[] {
  const terms = words.split(/\s+/).filter(Boolean).map((term) => term.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'));
  if (terms.length === 0) return [text];
  const parts: ReactNode[] = [];
  let at = 0;
  let marks = 0;
  for (const match of text.matchAll(new RegExp(terms.join('|'), 'giu'))) {
    if (marks >= MARKS_MAX) break;
    parts.push(text.slice(at, match.index), <mark key={match.index}>{match[0]}</mark>);
    at = match.index + match[0].length;
    marks += 1;
  }
  parts.push(text.slice(at));
  return parts;
}

function timeLabel(iso: string, now = new Date()): string {
  const at = new Date(iso);
  const clock = at.toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' });
  const day = (date: Date) => new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
  const days = Math.round((day(now) - day(at)) / 86_400_000);
  if (days === 0) return `сегодня в ${clock}`;
  if (days === 1) return `вчера в ${clock}`;
  return `${at.toLocaleDateString('ru-RU')}, ${clock}`;
}

function usePeopleAndChannels(channelId: string, guildId: string | null): { people: Person[]; channels: ChannelChoice[]; channelName: (id: string) => string | null } {
  const guild = store.useApp((state) => (guildId && state.guild?.id === guildId ? state.guild : null));
  const dm = store.useApp((state) => state.dms.find((item) => item.id === channelId) ?? null);
  return useMemo(() => {
    const members = guild ? guild.members.slice(0, PEOPLE_MAX) : (dm?.members ?? []);
    const people = members.map((member) => ({ id: member.steamId64, name: member.nickname || member.name, second: member.nickname ? member.name : null }));
    const categories = new Map((guild?.categories ?? []).map((category) => [category.id, category.name]));
    const channels = (guild?.channels ?? [])
      .filter((channel) => channel.type === 'text' || channel.type === 'voice')
      .map((channel) => ({ id: channel.id, name: channel.name, category: channel.categoryId ? (categories.get(channel.categoryId) ?? null) : null }));
    const names = new Map((guild?.channels ?? []).map((channel) => [channel.id, channel.name]));
    return { people, channels, channelName: (id: string) => names.get(id) ?? null };
  }, [guild, dm]);
}

function jump(message: WireMessage, thread: ThreadContext | undefined, inConversation: boolean): void {
  // On a phone the sheet gives the chat back before it moves.
  if (useSearch.getState().лист) открытьЛист(false);
  const state = store.useApp.getState();
  if (thread) {
    if (state.currentChannelId !== thread.parentId) store.selectChannel(thread.parentId);
    void store.openThread(thread.id, thread.parentId);
    store.requestJump(thread.id, message.id);
    return;
  }
  const voice = state.guild?.channels.find((channel) => channel.id === message.channelId)?.type === 'voice';
  if (voice) store.показатьЧатГолосового(message.channelId);
  else if (!inConversation && state.currentChannelId !== message.channelId) store.selectChannel(message.channelId);
  store.requestJump(message.channelId, message.id);
}

function ResultCard({ message, words, place, stale, onJump }: { message: WireMessage; words: string; place: string | null; stale: boolean; onJump: () => void }) {
  const text = message.content.slice(0, PREVIEW_MAX);
  // A video or a file without the file mark is still no picture.
  const images = (message.attachments ?? []).filter((item) => видВложения(item) === 'image').slice(0, IMAGES_MAX);
  const files = (message.attachments ?? []).filter((item) => видВложения(item) !== 'image').slice(0, FILES_MAX);
  const look = useAuthor(message);
  const colour = store.useApp((state) => {
    const member = state.guild?.members.find((item) => item.steamId64 === message.authorId);
    return member ? topColour(member, state.guild?.roles ?? []) : null;
  });
  return (
    <article className="search-card" data-message-id={message.id} aria-disabled={stale || undefined} onClick={stale ? undefined : onJump}>
      <Avatar name={look.name} seed={message.authorId} src={look.avatar ?? undefined} size={32} рамка={look.frame} />
      <div className="search-card-body">
        <div className="search-card-head">
          <span className="search-card-author" style={colour ? { color: colour } : undefined} {...(colour ? {} : nameStyleAttributes(look.nameStyle))}>
            {look.name}
          </span>
          <BadgeRow keys={look.badges} />
          {look.tag ? <ServerTagMark tag={look.tag} /> : null}
          {message.bot || BOT_USER_ID.test(message.authorId) ? <span className="msg-bot-tag">бот</span> : null}
          <time dateTime={message.createdAt}>{timeLabel(message.createdAt)}</time>
        </div>
        {text ? <p className="search-card-text">{marked(text, words)}</p> : null}
        {message.sticker ? <ResultSticker sticker={message.sticker} /> : null}
        {message.gif ? <ResultGif gif={message.gif} /> : null}
        {images.length > 0 ? (
          <div className="search-card-images">
            {images.map((image) =>
              image.spoiler ? (
                <span key={image.url} className="search-card-spoiler" aria-label="Скрытое изображение. Откройте сообщение, чтобы показать.">
                  СПОЙЛЕР
                </span>
              ) : (
                <PreviewPicture key={image.url} url={image.url} thumbUrl={image.thumbUrl} alt={image.name ?? undefined} loading="lazy" />
              ),
            )}
          </div>
        ) : null}
        {files.map((file) => (
          <ResultFile key={file.url} file={file} />
        ))}
      </div>
      <button
        type="button"
        className="search-card-jump"
        aria-label={place ? `Перейти к сообщению: ${place}` : undefined}
        disabled={stale}
        onClick={(event) => {
          event.stopPropagation();
          onJump();
        }}
      >
        Перейти
      </button>
    </article>
  );
}

function Body({ shown, run, inGuild, currentChannel, channelName }: { shown: SearchShown; run: { черновик: SearchDraft } & RunPlace & { место: string }; inGuild: boolean; currentChannel: string; channelName: (id: string) => string | null }) {
  const words = wordsOf(run.черновик.текст);
  if (shown.refused) {
    return (
      <div className="search-empty">
        <h3>Что ищем?</h3>
        <p>{shown.refused === 'мало букв' ? 'Слово поиска — от трёх букв.' : 'Добавьте слова или отбор: от кого, что имеет, когда.'}</p>
      </div>
    );
  }
  if (shown.failure) {
    const code = shown.failure.code;
    return (
      <div className="search-empty" role="alert">
        <p>{shown.failure.text}</p>
        {code === -2 ? (
          <button type="button" className="button secondary" onClick={() => очистить()}>
            Новый поиск
          </button>
        ) : isFinalFailure(code) ? null : (
          <button type="button" className="button secondary" onClick={() => повторить()}>
            Повторить
          </button>
        )}
      </div>
    );
  }
  if (shown.loading) return <div className="search-loading" aria-hidden="true" />;
  if (shown.results.length === 0) {
    const others = run.черновик.жетоны.filter((token) => token.вид !== 'в');
    const channelScope = inGuild && !run.черновик.жетоны.some((token) => token.вид === 'в');
    return (
      <div className="search-empty">
        <h3>Ничего не нашлось</h3>
        <p>
          {words ? `По запросу «${words}» ` : 'По этим отборам '}
          {channelScope || !inGuild ? 'здесь' : 'на сервере'} пусто.
        </p>
        {words && others.length > 0 ? (
          <button type="button" className="button secondary" onClick={() => исполнить(run, { текст: run.черновик.текст, жетоны: run.черновик.жетоны.filter((token) => token.вид === 'в') })}>
            Снять отборы и поискать у всех
          </button>
        ) : null}
        {channelScope ? (
          <button type="button" className="button secondary" onClick={() => исполнить(run, { ...run.черновик, жетоны: [...run.черновик.жетоны, { вид: 'в', значение: WHOLE_SERVER, подпись: 'весь сервер' }] })}>
            Поискать по всему серверу
          </button>
        ) : null}
      </div>
    );
  }
  return <ResultList shown={shown} words={words} inGuild={inGuild} currentChannel={currentChannel} channelName={channelName} />;
}

type Row = { kind: 'head'; key: string; text: string; here: boolean } | { kind: 'card'; key: string; message: WireMessage; thread: ThreadContext | undefined; place: string | null };

/** Consecutive results of one channel under one head. */
function rowsOf(shown: SearchShown, currentChannel: string, channelName: (id: string) => string | null): Row[] {
  const rows: Row[] = [];
  let channel: string | null = null;
  let head: string | null = null;
  for (const message of shown.results) {
    const thread = shown.threads[message.channelId];
    if (message.channelId !== channel) {
      channel = message.channelId;
      const parentName = channelName(thread?.parentId ?? channel);
      head = thread ? `Канал «${parentName ?? 'канал'}», ветка «${thread.name}»` : parentName ? `#${parentName}` : null;
      if (head) rows.push({ kind: 'head', key: `head-${message.id}`, text: head, here: !thread && channel === currentChannel });
    }
    rows.push({ kind: 'card', key: message.id, message, thread, place: thread ? head : null });
  }
  return rows;
}

// Long lists, grown page by page, keep only what is near the view in the page.
const VIRTUAL_FROM = 60;
const CARD_GUESS = 84;
const HEAD_GUESS = 30;

function ResultList({ shown, words, inGuild, currentChannel, channelName }: { shown: SearchShown; words: string; inGuild: boolean; currentChannel: string; channelName: (id: string) => string | null }) {
  const scroller = useRef<HTMLDivElement>(null);
  const rows = useMemo(() => rowsOf(shown, currentChannel, channelName), [shown, currentChannel, channelName]);
  const virtual = rows.length > VIRTUAL_FROM;
  // eslint-disable-next-line react-hooks/incompatible-library -- the component is left unmemoized; the virtualizer re-renders it itself
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: (index) => (rows[index].kind === 'head' ? HEAD_GUESS : CARD_GUESS),
    getItemKey: (index) => rows[index].key,
    overscan: 6,
    enabled: virtual,
  });
  const render = (row: Row) =>
    row.kind === 'head' ? (
      <h4 className="search-group-head">
        {row.text}
        {row.here ? <span className="search-here"> · этот канал</span> : null}
      </h4>
    ) : (
      <ResultCard message={row.message} words={words} place={row.place} stale={shown.stale} onJump={() => jump(row.message, row.thread, !inGuild)} />
    );
  return (
    <div ref={scroller} className="search-list">
      {virtual ? (
        <div className="search-virtual" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => (
            <div key={item.key} ref={virtualizer.measureElement} data-index={item.index} className="search-virtual-row" style={{ transform: `translateY(${item.start}px)` }}>
              {render(rows[item.index])}
            </div>
          ))}
        </div>
      ) : (
        rows.map((row) => <Fragment key={row.key}>{render(row)}</Fragment>)
      )}
      {shown.pageError ? <p className="search-page-error">{shown.pageError}</p> : null}
      {shown.more ? (
        <button type="button" className="button secondary search-more" disabled={shown.pageLoading} onClick={() => void showMore()}>
          {shown.pageLoading ? 'Ищем дальше…' : shown.pageError ? 'Повторить загрузку' : 'Показать ещё'}
        </button>
      ) : null}
    </div>
  );
}

export function SearchResults({ channelId, guildId, placeName, onClose, лист = false }: SearchResultsProps) {
  const место = guildId ?? channelId;
  const run = useSearch((state) => state.исполнен);
  const shown = useSearch((state) => state.shown);
  const order = useSearch((state) => state.порядок);
  const query = useSearch((state) => state.черновик);
  const filtersOpen = useSearch((state) => state.окноФильтров);
  const [orderAt, setOrderAt] = useState<{ x: number; y: number } | null>(null);
  const { people, channels, channelName } = usePeopleAndChannels(channelId, guildId);
  const place = useMemo(() => ({ место, канал: channelId, сервер: guildId }), [место, channelId, guildId]);

  useEffect(() => войтиВМесто(место), [место]);

  const title = !shown ? null : shown.loading ? 'Ищем…' : shown.refused ? 'Нечего искать' : shown.failure ? 'Поиск не отработал' : подписьЧисла(shown.results.length, shown.more);
  const filters = query.жетоны.filter((token) => !(token.вид === 'в' && token.значение === WHOLE_SERVER)).length;
  const close = () => {
    закрытьВыдачу();
    onClose();
  };
  return (
    <div
      className="search-results"
      onKeyDown={(event) => {
        // The sheet is a window of the layer stack, which takes Escape itself.
        if (event.key === 'Escape' && !orderAt && !event.defaultPrevented && !лист) close();
      }}
    >
      <div className="search-top">
        {лист ? (
          <button type="button" className="icon-button search-back" aria-label="Назад" onClick={onClose}>
            <ArrowLeft size={20} />
          </button>
        ) : null}
        <SearchField place={place} placeName={placeName} people={people} channels={channels} />
        {лист ? null : (
          <button type="button" className="icon-button" aria-label="Закрыть поиск" onClick={close}>
            <X size={18} />
          </button>
        )}
      </div>
      {лист && !run ? <p className="search-sheet-hint">{SHEET_HINT}</p> : null}
      {run && shown ? (
        <>
          <div className="search-bar">
            <h3 className="search-title" aria-live="polite">
              {title}
            </h3>
            <span className="search-bar-actions">
              <button type="button" className="button secondary small" onClick={() => открытьФильтры(true)}>
                {filters > 0 ? `Фильтры (${filters})` : 'Фильтры'}
              </button>
              <button
                type="button"
                className="button secondary small"
                aria-label={`Порядок: ${order === 'новые' ? 'сначала новые' : 'сначала старые'}`}
                onClick={(event) => {
                  const box = event.currentTarget.getBoundingClientRect();
                  setOrderAt({ x: box.right - 200, y: box.bottom + 4 });
                }}
              >
                {order === 'новые' ? 'Новые' : 'Старые'} <CaretDown size={12} />
              </button>
            </span>
          </div>
          {shown.окноДней && run.сервер && run.черновик.жетоны.some((token) => token.вид === 'в') ? <p className="search-note">На сервере ищем за последние {shown.окноДней} дней.</p> : null}
          {shown.охватОграничен ? <p className="search-note">Достигнут лимит охвата: первые 200 каналов и 1000 доступных веток. Сузьте поиск до родительского канала.</p> : null}
          {shown.stale ? (
            <p className="search-note search-stale" role="status">
              Выдача устарела: связь прервалась.{' '}
              <button type="button" className="link-button" onClick={() => повторить()}>
                Повторить поиск
              </button>
            </p>
          ) : null}
          {shown.окноСообщений ? <p className="search-note">В канале ищем по последним {shown.окноСообщений.toLocaleString('ru-RU')} сообщениям.</p> : null}
          <Body shown={shown} run={run} inGuild={run.сервер !== null} currentChannel={channelId} channelName={channelName} />
        </>
      ) : null}
      {filtersOpen ? <SearchFiltersModal place={place} people={people} channels={channels} title={лист ? 'Фильтры поиска' : undefined} /> : null}
      {orderAt ? (
        <ContextMenu
          x={orderAt.x}
          y={orderAt.y}
          width={200}
          ariaLabel="Порядок"
          items={[
            { label: 'Сначала новые', checked: order === 'новые', onClick: () => поставитьПорядок('новые') },
            { label: 'Сначала старые', checked: order === 'старые', onClick: () => поставитьПорядок('старые') },
          ]}
          onClose={() => setOrderAt(null)}
        />
      ) : null}
    </div>
  );
}

