// The search field: the query's chips, the text, an operator waiting for its value, and the
// dropdown of suggestions driven from the keyboard.
import { MagnifyingGlass, X } from '@phosphor-icons/react';
import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { useSession } from '../../../services/session/useSession';
import { DatePicker } from '../../../kit/DatePicker';
import { dayLabel, type ChannelChoice, type Person, buildSuggestions, withPicked, type Suggestion } from './suggestions';
import { очиститьИсториюПоиска, историяПоиска } from './searchHistory';
import { refusalOf, type RunPlace } from './searchRequest';
import { useSearch, исполнить, открытьФильтры, очистить, поставитьЧерновик } from './searchState';
import { pendingOperator, removeToken, shownName, type TokenKind, type SearchToken, type SearchDraft } from './tokens';

const FIELD_MAX = 100;

export interface SearchFieldProps {
  place: RunPlace & { место: string };
  placeName: string;
  people: readonly Person[];
  channels: readonly ChannelChoice[];
}

export const chipText = (token: SearchToken) => `${shownName(token.вид)}: ${token.подпись}`;

export function SearchField({ place, placeName, people, channels }: SearchFieldProps) {
  const query = useSearch((state) => state.черновик);
  const focusAsk = useSearch((state) => state.фокус);
  const account = useSession((state) => state.user?.steamId64 ?? '');
  const [pending, setPending] = useState<TokenKind | null>(null);
  const [typed, setTyped] = useState('');
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(-1);
  const [picking, setPicking] = useState<TokenKind | null>(null);
  // Clearing the history shows at once.
  const [, setHistoryRevision] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const listId = useId();

  useEffect(() => {
    if (focusAsk > 0) input.current?.focus();
  }, [focusAsk]);

  const history = open && account ? историяПоиска(account, place.место) : [];
  const items = buildSuggestions({ query, pending, typed, place, people, channels, history });

  const leavePending = () => {
    setPending(null);
    setTyped('');
  };
  const setQuery = (next: SearchDraft) => {
    поставитьЧерновик(next);
    setActive(-1);
  };
  const run = (next: SearchDraft) => {
    if (refusalOf(next, place) === null) {
      исполнить(place, next);
      setOpen(false);
    }
  };

  function pick(item: Suggestion) {
    switch (item.does) {
      case 'token':
        setQuery(withPicked(query, item.token, item.replacesWord));
        leavePending();
        break;
      case 'operator':
        setPending(item.вид);
        setTyped('');
        break;
      case 'run':
        if (!item.disabled) run(query);
        return;
      case 'whole-server':
        setQuery(withPicked(query, { вид: 'в', значение: '*', подпись: 'весь сервер' }));
        break;
      case 'filters':
        открытьФильтры(true);
        setOpen(false);
        return;
      case 'pick-date':
        setPicking(pending);
        return;
      case 'history':
        setQuery(item.entry);
        run(item.entry);
        return;
    }
    input.current?.focus();
  }

  const onChange = (value: string) => {
    setOpen(true);
    if (pending) return setTyped(value);
    const operator = pendingOperator(value);
    if (operator) {
      setQuery({ ...query, текст: operator.words });
      setPending(operator.вид);
      setTyped('');
      return;
    }
    setQuery({ ...query, текст: value });
  };

  const enabled = items.map((item, index) => ({ item, index })).filter(({ item }) => !('disabled' in item && item.disabled));
  const move = (step: number) => {
    if (!open) return setOpen(true);
    if (enabled.length === 0) return;
    const at = enabled.findIndex(({ index }) => index === active);
    const next = at < 0 ? (step > 0 ? 0 : enabled.length - 1) : (at + step + enabled.length) % enabled.length;
    setActive(enabled[next].index);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return;
    const caretAtStart = event.currentTarget.selectionStart === 0 && event.currentTarget.selectionEnd === 0;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      move(event.key === 'ArrowDown' ? 1 : -1);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const chosen = open && active >= 0 ? items[active] : null;
      if (chosen) return pick(chosen);
      if (pending) {
        const first = items.find((item) => item.does === 'token');
        if (first) pick(first);
        return;
      }
      run(query);
    } else if (event.key === 'Backspace' && caretAtStart) {
      if (pending) leavePending();
      else if (query.жетоны.length > 0) setQuery({ ...query, жетоны: query.жетоны.slice(0, -1) });
      else return;
      event.preventDefault();
    } else if (event.key === 'Escape') {
      if (pending) leavePending();
      else if (open) setOpen(false);
      else return;
      event.preventDefault();
      event.stopPropagation();
    }
  };

  const typedAnything = query.текст !== '' || query.жетоны.length > 0 || pending !== null;
  const groups = items.reduce<{ title: string; entries: { item: Suggestion; index: number }[] }[]>((list, item, index) => {
    const last = list.at(-1);
    if (last && last.title === item.group) last.entries.push({ item, index });
    else list.push({ title: item.group, entries: [{ item, index }] });
    return list;
  }, []);

  return (
    <div
      ref={box}
      className="search-field"
      onBlur={(event) => {
        if (!box.current?.contains(event.relatedTarget as Node | null)) setOpen(false);
      }}
    >
      <div className="search-input-row" onClick={() => input.current?.focus()}>
        {query.жетоны.map((token) => (
          <button key={`${token.вид}:${token.значение}`} type="button" className="search-chip" aria-label={`Снять отбор «${chipText(token)}»`} onClick={() => setQuery({ ...query, жетоны: removeToken(query.жетоны, token) })}>
            {chipText(token)}
          </button>
        ))}
        {pending ? (
<span className="search-chip pending">{shownName(pending)}:</span>
        ) : null}
        <input
          ref={input}
          role="combobox"
          aria-expanded={open}
          aria-controls={listId}
          aria-autocomplete="list"
          aria-activedescendant={open && active >= 0 ? `${listId}-${active}` : undefined}
          aria-label="Поиск по сообщениям"
          placeholder={typedAnything ? undefined : `Искать «${placeName}»`}
          maxLength={FIELD_MAX}
          spellCheck={false}
          data-shortcut="search"
          value={pending ? typed : query.текст}
          onChange={(event) => onChange(event.target.value)}
          onFocus={() => setOpen(true)}
          onKeyDown={onKeyDown}
        />
        {typedAnything ? (
          <button
            type="button"
            className="icon-button search-clear"
            aria-label="Очистить поиск"
            onClick={() => {
              leavePending();
              очистить();
            }}
          >
            <X size={16} />
          </button>
        ) : (
          <MagnifyingGlass size={16} aria-hidden="true" className="search-glass" />
        )}
      </div>
      {open ? (
        <div className="search-dropdown" id={listId} role="listbox" aria-label="Подсказки поиска">
          {groups.map((group) => (
            <div key={`${group.title}-${group.entries[0].index}`} role="group" aria-label={group.title || undefined}>
              {group.title ? (
                <div className="search-group-title" aria-hidden="true">
                  {group.title}
                  {group.title === 'История' ? (
                    <button
                      type="button"
                      className="icon-button"
                      aria-label="Очистить историю поиска"
                      data-tip="Очистить историю"
                      onMouseDown={(event) => event.preventDefault()}
                      onClick={() => {
                        очиститьИсториюПоиска(account, place.место);
                        setHistoryRevision((value) => value + 1);
                      }}
                    >
                      <X size={12} />
                    </button>
                  ) : null}
                </div>
              ) : null}
              {group.entries.map(({ item, index }) => {
                const disabled = 'disabled' in item ? item.disabled : undefined;
                return (
                  <div
                    key={item.key}
                    id={`${listId}-${index}`}
                    role="option"
                    aria-selected={index === active}
                    aria-disabled={disabled ? true : undefined}
                    className="search-option"
                    onMouseDown={(event) => event.preventDefault()}
                    onClick={() => (disabled ? undefined : pick(item))}
                  >
                    <span className="search-option-label">{item.label}</span>
                    {item.sub || disabled ? <span className="search-option-sub">{disabled ?? item.sub}</span> : null}
                  </div>
                );
              })}
            </div>
          ))}
        </div>
      ) : null}
      {picking ? (
        <div className="search-date-picker">
          <DatePicker
            value={null}
            label={`Выбор даты для «${shownName(picking)}:»`}
            openOnMount
            autoFocus
            onChange={(value) => {
              setQuery(withPicked(query, { вид: picking, значение: value, подпись: dayLabel(value) }));
              setPicking(null);
              leavePending();
              input.current?.focus();
            }}
          />
        </div>
      ) : null}
    </div>
  );
}
