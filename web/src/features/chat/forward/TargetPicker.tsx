// The searchable list of places of the forwarding window: a combobox over multi-select rows, with
// the notes and empty states of channels still loading or not loaded.
import { Hash, SpeakerHigh } from '@phosphor-icons/react';
import { useVirtualizer } from '@tanstack/react-virtual';
import { useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { matchesSearch, type ForwardOption } from './forwardTargets';
import { useRetryOpen, type TargetsLoad } from './useForwardTargets';

const VIRTUAL_FROM = 60;
const ROW_PX = 48;
const SKELETON_ROWS = 7;

export interface TargetPickerProps {
  profile: boolean;
  options: ForwardOption[];
  load: TargetsLoad;
  retry: () => void;
  sourceNsfw: boolean;
  picked: readonly string[];
  toggle: (option: ForwardOption) => void;
  /** Why a row cannot be picked, if it cannot. */
  lockedReason: (key: string) => string | undefined;
  /** Enter with an empty search. */
  onSend: () => void;
}

function Empty({ title, text, children }: { title: string; text?: string; children?: ReactNode }) {
  return (
    <div className="forward-empty">
      <h4>{title}</h4>
      {text ? <p>{text}</p> : null}
      {children}
    </div>
  );
}

export function TargetPicker({ profile, options, load, retry, sourceNsfw, picked, toggle, lockedReason, onSend }: TargetPickerProps) {
  const [search, setSearch] = useState('');
  const [active, setActive] = useState(0);
  const scroller = useRef<HTMLDivElement>(null);
  const retryOpen = useRetryOpen(load);
  const shown = options.filter((option) => matchesSearch(option, search));
  const virtual = shown.length > VIRTUAL_FROM;
  // eslint-disable-next-line react-hooks/incompatible-library -- the component is left unmemoized; the virtualizer re-renders it itself
  const virtualizer = useVirtualizer({ count: shown.length, getScrollElement: () => scroller.current, estimateSize: () => ROW_PX, overscan: 10, enabled: virtual });
  const failed = load.state === 'failed';
  const retryButton = (label: string) => (
    <button type="button" className="button secondary small" disabled={!retryOpen} onClick={retry}>
      {label}
    </button>
  );

  const moveTo = (index: number) => {
    setActive(index);
    if (virtual) virtualizer.scrollToIndex(index, { align: 'auto' });
    else scroller.current?.querySelectorAll('[role="option"]')[index]?.scrollIntoView({ block: 'nearest' });
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (shown.length > 0) moveTo((active + (event.key === 'ArrowDown' ? 1 : -1) + shown.length) % shown.length);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (!search.trim() && picked.length > 0) onSend();
      else if (shown[active]) toggle(shown[active]);
    }
  };

  const row = (option: ForwardOption, index: number) => {
    const reason = lockedReason(option.key);
    return (
      <div
        key={option.key}
        id={`forward-row-${index}`}
        role="option"
        aria-selected={picked.includes(option.key)}
        aria-disabled={reason ? true : undefined}
        aria-label={option.kind === 'channel' ? option.spoken : undefined}
        title={reason}
        data-active={index === active ? '' : undefined}
        className="forward-row"
        onClick={() => toggle(option)}
      >
        {option.face ? (
          <Avatar name={option.label} seed={option.face.seed} src={option.face.src} size={32} />
        ) : (
          <span className="forward-row-glyph" aria-hidden="true">
            {option.voice ? <SpeakerHigh size={20} /> : <Hash size={20} />}
          </span>
        )}
        <span className="forward-row-text">
          <span className="forward-row-label">{option.label}</span>
          <span className="forward-row-sub">{reason ?? option.sub}</span>
        </span>
        <span className="forward-check" aria-hidden="true">
          {picked.includes(option.key) ? '✓' : ''}
        </span>
      </div>
    );
  };

  let empty: ReactNode = null;
  if (load.state === 'loading' && options.length === 0) {
    const label = profile ? 'Загружаем получателей…' : 'Собираем, куда переслать…';
    empty = (
      <div className="forward-skeleton" role="status" aria-label={label}>
        {Array.from({ length: SKELETON_ROWS }, (_, index) => (
          <span key={index} className="forward-skeleton-row" aria-hidden="true">
            <span className="skeleton-bar" />
          </span>
        ))}
      </div>
    );
  } else if (options.length === 0) {
    if (failed) empty = <Empty title="Каналы серверов не загрузились">{retryButton('Повторить загрузку')}</Empty>;
    else if (sourceNsfw) empty = <Empty title="Переслать некуда" text="Из канала 18+ можно переслать только в другой канал 18+ — таких у вас нет." />;
    else if (profile) empty = <Empty title="Нет доступных получателей" />;
    else empty = <Empty title="Переслать некому" text="Здесь появятся друзья, группы и каналы ваших серверов." />;
  } else if (shown.length === 0) {
    empty = (
      <Empty
        title={failed ? `По запросу «${search.trim()}» никого среди друзей и групп` : `По запросу «${search.trim()}» никого`}
        text={failed ? 'Каналы серверов не загрузились, по ним не искали — повторите загрузку.' : 'Ищется по имени человека, названию группы, каналу и серверу.'}
      >
        <button type="button" className="button secondary small" onClick={() => setSearch('')}>
          Показать всех
        </button>
      </Empty>
    );
  }

  return (
    <>
      <input
        className="forward-search"
        role="combobox"
        aria-expanded="true"
        aria-controls="forward-list"
        aria-activedescendant={shown[active] ? `forward-row-${active}` : undefined}
        aria-label={profile ? 'Кому отправить профиль: переписка, группа или канал' : 'Кому переслать: имя, группа или канал'}
        placeholder="Поиск"
        value={search}
        autoFocus
        onChange={(event) => {
          setSearch(event.target.value);
          setActive(0);
        }}
        onKeyDown={onKeyDown}
      />
      {sourceNsfw ? <p className="forward-note">Из канала 18+ пересылают только в каналы 18+ — личные сообщения, группы и обычные каналы здесь не показываются.</p> : null}
      {load.state === 'loading' && options.length > 0 ? <p className="forward-note">Каналы серверов ещё загружаются…</p> : null}
      {failed && options.length > 0 ? (
        <p className="forward-note">
          Каналы серверов не загрузились. {load.text} Людям и группам это не мешает. {retryButton('Повторить')}
        </p>
      ) : null}
      <div ref={scroller} id="forward-list" className="forward-list" role="listbox" aria-multiselectable="true" aria-label="Получатели">
        {empty}
        {virtual ? (
          <div className="forward-virtual" style={{ height: virtualizer.getTotalSize() }}>
            {virtualizer.getVirtualItems().map((item) => (
              <div key={item.key} className="forward-virtual-row" style={{ transform: `translateY(${item.start}px)` }}>
                {row(shown[item.index], item.index)}
              </div>
            ))}
          </div>
        ) : (
          shown.map(row)
        )}
      </div>
    </>
  );
}
