// Picks a Unicode emoji or a custom emoji of the open server or, when asked, of the user's other
// servers: favourites, recents, the server's own, the frozen ones under their heading, the other
// servers' and the built-in categories, with a search over Russian words.
import { Fragment, useEffect, useMemo, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { seededColour } from '../../../kit/avatarLook';
import { EmojiPicture } from '../../../kit/EmojiPicture';
import { ExpressionTabs, type Expression } from '../../../kit/ExpressionTabs';
import type { Rect } from '../../../kit/placement';
import { PICKER_BOX } from '../expressions/pickerBox';
import { useDockedPlace } from '../expressions/useDockedPlace';
import { usePickerClosing } from '../expressions/usePickerClosing';
import './emojiPicker.css';
import { anchoredPlacement } from './anchoredPlacement';
import { collapsedSections, favouriteEmoji, recentEmoji, rememberEmoji, toggleCollapsed, toggleFavouriteEmoji } from './emojiMemory';
import { loadEmojiSet, type EmojiSet } from './emojiSet';
import { PICKER_SIZE } from './pickerSize';
import { pickerSections, type PickerCell, type PickerCustomEmoji, type PickerSection } from './pickerSections';
import { OtherServersNote, useOtherServers } from './otherServers';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

const SEARCH_HINT = 'Найдите идеальный эмодзи';

export interface EmojiPickerProps {
  at: { x: number; y: number };
  avoid?: Rect;
  guildName?: string | null;
  /** The open server, left out of the other servers' sections. */
  guildId?: string | null;
  custom?: PickerCustomEmoji[];
  /** Offer the emoji of the user's other servers too. */
  otherServers?: boolean;
  onPick(code: string): void;
  onClose(): void;
  /** A frozen emoji comes back with boosts; the caller knows where they are bought. */
  onFrozen?(): void;
  /** Docked to a composer button, as the emoji tab of the expression picker. */
  dock?: { anchor: HTMLElement | null; align: 'left' | 'right' };
  onSwitch?(next: Expression): void;
}

const coarse = () => typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches;

function useEmojiSet(): { set: EmojiSet | null; failed: boolean; retry(): void } {
  const [set, setSet] = useState<EmojiSet | null>(null);
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let live = true;
    loadEmojiSet().then(
      (loaded) => live && setSet(loaded),
      () => live && setFailed(true),
    );
    return () => void (live = false);
  }, [attempt]);
  return { set, failed, retry: () => (setFailed(false), setAttempt((n) => n + 1)) };
}

/** A server's section shows its picture, or its first letter on the server's colour. */
function SectionMark({ section }: { section: PickerSection }) {
  if (section.picture) return <img className="emoji-picker-guild" src={resolveApiUrlMaybe(section.picture)} alt="" />;
  if (section.picture === null) {
    return (
      <span className="emoji-picker-guild" style={{ background: seededColour(section.id) }}>
        {section.icon}
      </span>
    );
  }
  return <>{section.icon}</>;
}

export function EmojiPicker({ at, avoid, guildName = null, guildId = null, custom = [], otherServers = false, onPick, onClose, onFrozen, dock, onSwitch }: EmojiPickerProps) {
  const box = useRef<HTMLDivElement>(null);
  const grid = useRef<HTMLDivElement>(null);
  const { set, failed, retry } = useEmojiSet();
  const [query, setQuery] = useState('');
  const [favourites, setFavourites] = useState(favouriteEmoji);
  // New picks do not reorder the list while the picker stays open.
  const [recents] = useState(recentEmoji);
  const [collapsed, setCollapsed] = useState(collapsedSections);
  const [hover, setHover] = useState<PickerCell | null>(null);
  const [touch] = useState(coarse);
  usePickerClosing(box, onClose);
  const others = useOtherServers(otherServers);
  const catalogue = others.catalogue?.внешние ? others.catalogue.серверы : null;

  const sections = useMemo(() => pickerSections({ set, favourites, recents, guildName, custom, guildId, others: catalogue }, query), [set, favourites, recents, guildName, custom, guildId, catalogue, query]);
  const searching = query.trim() !== '';
  const docked = useDockedPlace(dock?.anchor ?? null, dock?.align);
  const place = dock ? { ...docked, ...PICKER_BOX } : anchoredPlacement(at, PICKER_SIZE, { width: window.innerWidth, height: window.innerHeight }, avoid);

  const pick = (cell: PickerCell) => {
    if (cell.frozen) {
      onClose();
      onFrozen?.();
      return;
    }
    rememberEmoji(cell.code);
    onPick(cell.code);
    onClose();
  };
  const jump = (id: string) => {
    if (collapsed.includes(id)) setCollapsed(toggleCollapsed(id));
    requestAnimationFrame(() => grid.current?.querySelector(`[data-section="${id}"]`)?.scrollIntoView({ block: 'start' }));
  };

  // Where the other servers' line goes: before the built-in categories, with the servers' sections.
  const firstCategory = set?.КАТЕГОРИИ[0]?.id;
  const othersLine = <OtherServersNote state={others} guildId={guildId} place="bottom" onClose={onClose} />;
  const status = failed ? null : !set ? (sections.length ? 'Остальные подгружаются…' : 'Загружаем набор…') : null;
  return createPortal(
    <div ref={box} className="emoji-picker" role="dialog" aria-label="Выбор эмодзи" style={place}>
      {onSwitch ? <ExpressionTabs текущая="эмодзи" onSwitch={onSwitch} /> : null}
      <input
        className="emoji-picker-search"
        type="search"
        aria-label="Поиск эмодзи"
        placeholder={hover?.code ?? SEARCH_HINT}
        autoFocus={!touch}
        value={query}
        onChange={(event) => setQuery(event.target.value)}
      />
      <div className="emoji-picker-body">
        {searching ? null : (
          <nav className="emoji-picker-rail" aria-label="Разделы эмодзи">
            {sections.filter((section) => !section.flat).map((section) => (
              <button key={section.id} type="button" aria-label={section.title} data-tip={section.title} onClick={() => jump(section.id)}>
                <SectionMark section={section} />
              </button>
            ))}
          </nav>
        )}
        <div ref={grid} className="emoji-picker-grid" onScroll={() => setHover(null)}>
          {status ? <p role="status" className="emoji-picker-note">{status}</p> : null}
          {otherServers ? <OtherServersNote state={others} guildId={guildId} place="top" onClose={onClose} /> : null}
          {failed ? (
            <p role="alert" className="emoji-picker-note">
              Набор не загрузился. <button type="button" onClick={retry}>Повторить</button>
            </p>
          ) : null}
          {sections.map((section) => {
            const folded = !searching && !section.flat && collapsed.includes(section.id);
            return (
              <Fragment key={section.id}>
                {otherServers && !searching && section.id === firstCategory ? othersLine : null}
                <section data-section={section.id} aria-label={section.title}>
                  {section.flat ? (
                    <h3 className="emoji-picker-flat">{section.title}</h3>
                  ) : (
                    <button type="button" className="emoji-picker-head" aria-expanded={!folded} onClick={() => setCollapsed(toggleCollapsed(section.id))}>
                      <span aria-hidden="true">
                        <SectionMark section={section} />
                      </span>{' '}
                      {section.title}
                    </button>
                  )}
                  {folded ? null : (
                    <div className="emoji-picker-cells">
                      {section.cells.map((cell) => (
                        <button
                          key={cell.code}
                          type="button"
                          className="emoji-picker-cell"
                          aria-label={`:${cell.name}:`}
                          data-tip={cell.frozen ? `:${cell.name}: · заморожен — серверу не хватает бустов` : undefined}
                          data-frozen={cell.frozen ? '' : undefined}
                          onClick={() => pick(cell)}
                          onContextMenu={(event) => {
                            event.preventDefault();
                            if (!cell.frozen) setFavourites(toggleFavouriteEmoji(cell.code));
                          }}
                          onPointerEnter={() => setHover(cell)}
                          onFocus={() => setHover(cell)}
                        >
                          {cell.url ? <EmojiPicture url={cell.url} alt="" width={28} height={28} /> : cell.e}
                        </button>
                      ))}
                    </div>
                  )}
                </section>
              </Fragment>
            );
          })}
          {otherServers && !searching && !sections.some((section) => section.id === firstCategory) ? othersLine : null}
          {searching && set && sections.length === 0 ? <p className="emoji-picker-note">Ничего не нашлось</p> : null}
        </div>
      </div>
      <footer className="emoji-picker-foot">
        {hover ? (
          <>
            <span className="emoji-picker-big" aria-hidden="true">
              {hover.url ? <EmojiPicture url={hover.url} alt="" width={32} height={32} preview /> : hover.e}
            </span>
            <span>{hover.code.startsWith(':') ? hover.code : `:${hover.name}:`}</span>
            {favourites.includes(hover.code) ? <span className="emoji-picker-star">★ в избранном</span> : null}
          </>
        ) : (
          <span className="emoji-picker-hint">{touch ? 'Долгое нажатие — в избранное' : 'Правой кнопкой — в избранное'}</span>
        )}
      </footer>
    </div>,
    document.body,
  );
}
