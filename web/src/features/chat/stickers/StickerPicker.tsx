// The sticker tab of the composer's expression picker: recent stickers, the open server's, other
// servers' for subscribers where the channel allows them, and the frozen ones; search, a rail and
// grid keys. Each load belongs to this opening and the sign-in that made it.
import { ClockCounterClockwise, Snowflake } from '@phosphor-icons/react';
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { ExpressionTabs, type Expression } from '../../../kit/ExpressionTabs';
import { captureSessionOwner, useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import type { GuildSticker } from '../../../shared/wire/bots';
import { useDockedPlace } from '../expressions/useDockedPlace';
import { usePickerClosing } from '../expressions/usePickerClosing';
import { useRetryWhenOnline } from '../expressions/useRetryWhenOnline';
import { StickerArt } from './StickerArt';
import { firstPickable, stepInGrid, stickerSections, type StickerSection } from './stickerSections';
import './stickerPicker.css';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

export interface StickerPickerProps {
  guildId: string | null;
  /** The channel lets other servers' stickers in. */
  чужиеВКанале: boolean;
  anchor: HTMLElement | null;
  onPick(sticker: GuildSticker): void;
  onClose(): void;
  onSwitch(next: Expression): void;
  /** A frozen sticker comes back with boosts. */
  onFrozen?(): void;
}

type Load = 'грузим' | 'есть' | 'не-пришло' | 'нет-доступа';
const coarse = () => typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches;

function useLoads(guildId: string | null, wantsMine: boolean) {
  const [attempt, setAttempt] = useState(0);
  const key = `${guildId ?? ''}|${wantsMine}|${attempt}`;
  const [guild, setGuild] = useState<{ key: string; load: Load } | null>(null);
  const [mine, setMine] = useState<{ key: string; load: Load } | null>(null);
  useEffect(() => {
    let live = true;
    const owner = captureSessionOwner();
    const current = () => live && owner();
    const libraries = store.useStickerLibraries.getState();
    const guildAsk = guildId ? libraries.загрузить(guildId, attempt > 0, current) : Promise.resolve<Load>('есть');
    const mineAsk = wantsMine ? libraries.загрузитьВсеМои(current, attempt > 0 ? 'повтор' : 'чтение') : Promise.resolve<Load>('есть');
    void guildAsk.then((load) => current() && setGuild({ key, load }));
    void mineAsk.then((load) => current() && setMine({ key, load }));
    return () => void (live = false);
  }, [guildId, wantsMine, attempt, key]);
  const guildLoad: Load = guild?.key === key ? guild.load : 'грузим';
  const mineLoad: Load = mine?.key === key ? mine.load : 'грузим';
  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  useRetryWhenOnline(guildLoad === 'не-пришло' || mineLoad === 'не-пришло', retry);
  return { guildLoad, mineLoad, retry };
}

export function StickerPicker({ guildId, чужиеВКанале, anchor, onPick, onClose, onSwitch, onFrozen }: StickerPickerProps) {
  const box = useRef<HTMLDivElement>(null);
  const grid = useRef<HTMLDivElement>(null);
  const search = useRef<HTMLInputElement>(null);
  const user = useSession((state) => state.user) as { steamId64?: string; level?: unknown } | null;
  const subscriber = user?.level === 'подписка';
  const wantsMine = subscriber && (guildId === null || чужиеВКанале);
  const { guildLoad, mineLoad, retry } = useLoads(guildId, wantsMine);
  const library = store.useStickerLibraries((state) => (guildId ? state.библиотеки[guildId] : undefined));
  const mine = store.useStickerLibraries((state) => state.всеМои);
  const guild = store.useApp((state) => (guildId && state.guild?.id === guildId ? state.guild : null));
  const [recent] = useState(() => (user?.steamId64 ? store.recentStickers(user.steamId64) : []));
  const [query, setQuery] = useState('');
  const [hover, setHover] = useState<GuildSticker | null>(null);
  const [touch] = useState(coarse);
  usePickerClosing(box, onClose);

  const sections = useMemo(
    () =>
      stickerSections(
        {
          guild: guildId && library ? { id: guildId, name: guild?.name ?? 'Этот сервер', icon: guild?.icon ?? null, stickers: library.stickers } : null,
          others: wantsMine ? (mine ?? []) : [],
          recent,
        },
        query,
      ),
    [guildId, library, guild, wantsMine, mine, recent, query],
  );
  const place = useDockedPlace(anchor);
  const searching = query.trim() !== '';
  const off = library ? !library.enabled : false;

  const pick = (sticker: GuildSticker) => {
    if (sticker.frozen) {
      onClose();
      onFrozen?.();
      return;
    }
    onPick(sticker);
    onClose();
  };

  const cells = () => [...(grid.current?.querySelectorAll<HTMLButtonElement>('.sticker-picker-cell') ?? [])];
  const onSearchKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      const first = firstPickable(sections);
      if (first) pick(first);
    } else if (event.key === 'ArrowDown') {
      event.preventDefault();
      cells()[0]?.focus();
    }
  };
  const onGridKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const all = cells();
    const from = all.indexOf(document.activeElement as HTMLButtonElement);
    if (from < 0 || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    const to = stepInGrid(all.map((cell) => cell.getBoundingClientRect()), from, event.key);
    if (to === null) return;
    event.preventDefault();
    if (to === -1) search.current?.focus();
    else all[to].focus();
  };
  const jump = (id: string) => grid.current?.querySelector(`[data-section="${CSS.escape(id)}"]`)?.scrollIntoView({ block: 'start' });

  const loading = guildLoad === 'грузим' || (wantsMine && mineLoad === 'грузим' && sections.length === 0);
  const empty = (): string | null => {
    if (loading || sections.length > 0) return null;
    if (searching) return 'Ничего не нашлось';
    if (!guildId) return subscriber ? null : 'В личке отправляются стикеры ваших серверов — это часть подписки.';
    if (off) return 'Стикеры на этом сервере выключены.';
    if (guildLoad === 'есть') return 'На сервере пока нет стикеров. Их добавляют в настройках сервера, раздел «Стикеры».';
    return null;
  };

  return createPortal(
    <div ref={box} className="expression-picker sticker-picker" role="dialog" aria-label="Выбор стикера" style={place}>
      <ExpressionTabs текущая="стикеры" onSwitch={onSwitch} />
      <input
        ref={search}
        className="expression-picker-search"
        type="search"
        aria-label="Поиск стикера"
        placeholder="Имя, тег или эмодзи"
        autoFocus={!touch}
        value={query}
        onChange={(event) => setQuery(event.target.value)}
        onKeyDown={onSearchKey}
      />
      <div className="expression-picker-body">
        {sections.length > 1 && !searching ? (
          <nav className="expression-picker-rail" aria-label="Разделы стикеров">
            {sections.map((section) => (
              <button key={section.id} type="button" aria-label={section.title} data-tip={section.title} onClick={() => jump(section.id)}>
                <RailMark section={section} />
              </button>
            ))}
          </nav>
        ) : null}
        <div ref={grid} className="expression-picker-grid" onKeyDown={onGridKey} onScroll={() => setHover(null)}>
          {loading ? (
            <div className="sticker-picker-cells" role="status" aria-label="Загружаем стикеры">
              {Array.from({ length: 8 }, (_, index) => (
                <span key={index} className="sticker-picker-skeleton" />
              ))}
            </div>
          ) : null}
          {guildLoad === 'не-пришло' ? (
            <p role="alert" className="expression-picker-note">
              Стикеры сервера не загрузились. <button type="button" onClick={retry}>Повторить</button>
            </p>
          ) : null}
          {guildLoad === 'нет-доступа' ? <p className="expression-picker-note">Стикеры этого сервера вам недоступны.</p> : null}
          {wantsMine && mineLoad === 'не-пришло' ? (
            <p role="alert" className="expression-picker-note">
              Стикеры ваших серверов не загрузились. <button type="button" onClick={retry}>Повторить</button>
            </p>
          ) : null}
          {sections.map((section) => (
            <section key={section.id} data-section={section.id} aria-label={section.title}>
              <h3 className="expression-picker-head">{section.title}</h3>
              <div className="sticker-picker-cells">
                {section.stickers.map((sticker) => (
                  <button
                    key={`${section.id}:${sticker.id}`}
                    type="button"
                    className="sticker-picker-cell"
                    data-frozen={section.frozen ? '' : undefined}
                    aria-label={section.frozen ? `Стикер «${sticker.name}» — заморожен, открыть бусты сервера` : `Стикер «${sticker.name}»`}
                    data-tip={section.frozen ? `${sticker.name} · заморожен — серверу не хватает бустов` : undefined}
                    onClick={() => pick(sticker)}
                    onPointerEnter={() => setHover(sticker)}
                    onFocus={() => setHover(sticker)}
                  >
                    <StickerArt sticker={sticker} size={80} игра="наведение" подпись="" />
                  </button>
                ))}
              </div>
            </section>
          ))}
          {empty() ? <p className="expression-picker-note">{empty()}</p> : null}
          {guildId && !loading && !subscriber ? (
            <p className="expression-picker-note">
              Стикеры других серверов — с подпиской. <button type="button" onClick={() => (onClose(), store.openSettings('subscription'))}>Подписка</button>
            </p>
          ) : null}
          {subscriber && guildId && !чужиеВКанале ? <p className="expression-picker-note">В этом канале стикеры других серверов запрещены.</p> : null}
        </div>
      </div>
      <footer className="expression-picker-foot">
        {hover ? (
          <>
            <span aria-hidden="true">{hover.emoji}</span> <span>{hover.name}</span>
            {hover.frozen ? <span className="sticker-picker-frozen">заморожен</span> : null}
          </>
        ) : (
          <span>{off ? 'Стикеры на этом сервере выключены' : 'Наведите на стикер, чтобы увидеть имя'}</span>
        )}
      </footer>
    </div>,
    document.body,
  );
}

function RailMark({ section }: { section: StickerSection }) {
  if (section.id === 'недавние') return <ClockCounterClockwise size={18} aria-hidden="true" />;
  if (section.frozen) return <Snowflake size={18} aria-hidden="true" />;
  if (section.icon) return <img src={resolveApiUrlMaybe(section.icon)} alt="" width={22} height={22} />;
  return <span aria-hidden="true">{section.title.slice(0, 1)}</span>;
}
