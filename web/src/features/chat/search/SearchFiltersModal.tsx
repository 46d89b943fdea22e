// The filters window: people, channels, kinds, dates and pinning as form fields over the query's
// tokens. "Применить" writes them back and runs when a run was showing or a filter is set.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { FoundMember } from '../../../shared/wire/guildReads';
import { useMemberSearch } from './memberSearch';
import { DatePicker } from '../../../kit/DatePicker';
import { Modal } from '../../../kit/Modal';
import { Toggle } from '../../../kit/Toggle';
import { useSession } from '../../../services/session/useSession';
import { useSearch, исполнить, открытьФильтры } from './searchState';
import type { RunPlace } from './searchRequest';
import { dayLabel, matching, type ChannelChoice, type Person } from './suggestions';
import { addToken, HAS_KINDS, SEVERAL_MAX, WHEN_CHOICES, WHOLE_SERVER, type TokenKind, type SearchToken } from './tokens';

const OPTIONS_MAX = 50;

interface Option {
  value: string;
  label: string;
}

const CLOSE_AFTER_MS = 120;

interface MultiPickProps {
  title: string;
  hint: string;
  example: string;
  options: Option[];
  picked: SearchToken[];
  onChange: (values: SearchToken[]) => void;
  /** People fields of a server also ask the service; found people are listed whatever the local filter says. */
  lookup?: { guildId: string | null; label: (member: FoundMember) => string };
}

function MultiPick({ title, hint, example, options, picked, onChange, lookup }: MultiPickProps) {
  const [text, setText] = useState('');
  const [open, setOpen] = useState(false);
  const closing = useRef<number | undefined>(undefined);
  const found = useMemberSearch(lookup?.guildId ?? null, open ? text : '');
  const local = matching(options, text, (option) => [option.label]);
  const fromService = lookup ? found.люди.map((member) => ({ value: member.steamId64, label: lookup.label(member) })) : [];
  const merged = [...fromService, ...local.filter((option) => !fromService.some((item) => item.value === option.value))];
  const shown = merged.filter((option) => !picked.some((token) => token.значение === option.value)).slice(0, OPTIONS_MAX);
  const full = picked.length >= SEVERAL_MAX;
  useEffect(() => () => window.clearTimeout(closing.current), []);
  return (
    <fieldset
      className="search-filter"
      onFocus={() => {
        window.clearTimeout(closing.current);
        setOpen(true);
      }}
      onBlur={(event) => {
        if (event.currentTarget.contains(event.relatedTarget as Node | null)) return;
        closing.current = window.setTimeout(() => setOpen(false), CLOSE_AFTER_MS);
      }}
    >
      <legend>{title}</legend>
      <p className="search-filter-hint">{hint}</p>
      <div className="search-filter-tags">
        {picked.map((token) => (
          <button key={token.значение} type="button" className="search-chip" aria-label={`Убрать «${token.подпись}»`} onClick={() => onChange(picked.filter((item) => item !== token))}>
            {token.подпись} ×
          </button>
        ))}
      </div>
      <input
        role="combobox"
        aria-expanded={open && text.trim() !== ''}
        aria-label={title}
        placeholder={example}
        value={text}
        disabled={full}
        onChange={(event) => {
          setText(event.target.value);
          setOpen(true);
        }}
      />
      {open && text.trim() ? (
        <div className="search-filter-options">
          {found.идёт ? <p className="search-filter-hint">Ищем…</p> : null}
          {found.отказ ? (
            <p className="search-filter-hint" role="alert">
              Поиск недоступен. {found.отказ}{' '}
              <button type="button" className="link-button" onClick={found.повторить}>
                Повторить
              </button>
            </p>
          ) : null}
          {shown.length === 0 && !found.идёт ? <p className="search-filter-hint">Никого не нашлось</p> : null}
          <ul role="listbox" aria-label={title}>
            {shown.map((option) => (
              <li
                key={option.value}
                role="option"
                aria-selected={false}
                tabIndex={-1}
                onClick={() => {
                  setText('');
                  onChange([...picked, { вид: 'от', значение: option.value, подпись: option.label }]);
                }}
              >
                {option.label}
              </li>
            ))}
          </ul>
          {found.ещё ? <p className="search-filter-hint">Показаны первые совпадения — уточните имя.</p> : null}
        </div>
      ) : null}
    </fieldset>
  );
}

const DATE_KINDS: { вид: TokenKind; label: string }[] = [
  { вид: 'до', label: 'До' },
  { вид: 'во время', label: 'В этот день' },
  { вид: 'после', label: 'После' },
];

export interface SearchFiltersModalProps {
  place: RunPlace & { место: string };
  people: readonly Person[];
  channels: readonly ChannelChoice[];
  /** Inside the phone search sheet the window says whose filters these are. */
  title?: string;
}

export function SearchFiltersModal({ place, people, channels, title = 'Фильтры' }: SearchFiltersModalProps) {
  const query = useSearch((state) => state.черновик);
  const running = useSearch((state) => state.исполнен !== null);
  const me = useSession((state) => state.user?.steamId64);
  const [tokens, setTokens] = useState<SearchToken[]>(query.жетоны);
  const of = (вид: TokenKind) => tokens.filter((token) => token.вид === вид);
  const replaceKind = (вид: TokenKind, list: SearchToken[]) => setTokens([...tokens.filter((token) => token.вид !== вид), ...list.map((token) => ({ ...token, вид }))]);
  const personLabel = useCallback((id: string, name: string) => (id === me ? `${name} (это вы)` : name), [me]);
  const personOptions = useMemo(() => people.map((person) => ({ value: person.id, label: personLabel(person.id, person.name) })), [people, personLabel]);
  const lookup = useMemo(() => ({ guildId: place.сервер, label: (member: FoundMember) => personLabel(member.steamId64, member.nickname || member.name) }), [place.сервер, personLabel]);
  const channelOptions = useMemo(() => channels.map((channel) => ({ value: channel.id, label: `#${channel.name}` })), [channels]);
  const counted = tokens.filter((token) => !(token.вид === 'в' && token.значение === WHOLE_SERVER)).length;
  const close = () => открытьФильтры(false);
  const apply = () => {
    const next = { текст: query.текст, жетоны: tokens };
    if (running || tokens.some((token) => token.вид !== 'в') || query.текст.trim()) исполнить(place, next);
    else useSearch.setState({ черновик: next, окноФильтров: false });
  };
  const toggle = (вид: TokenKind, value: string, label: string) =>
    setTokens(tokens.some((token) => token.вид === вид && token.значение === value) ? tokens.filter((token) => !(token.вид === вид && token.значение === value)) : addToken(tokens, { вид, значение: value, подпись: label }));
  return (
    <Modal
      title={title}
      onClose={close}
      footer={
        <>
          <button type="button" className="button secondary" onClick={() => setTokens(tokens.filter((token) => token.вид === 'в' && token.значение === WHOLE_SERVER))}>
            {counted > 0 ? `Сбросить фильтры (${counted})` : 'Сбросить фильтры'}
          </button>
          <button type="button" className="button secondary" onClick={close}>
            Отмена
          </button>
          <button type="button" className="button primary" onClick={apply}>
            Применить
          </button>
        </>
      }
    >
      <MultiPick title="От" hint="Отправлено любым из выбранных пользователей" example="например, Петя" options={personOptions} picked={of('от')} onChange={(list) => replaceKind('от', list)} lookup={lookup} />
      <MultiPick
        title="С упоминанием"
        hint="Упоминает любого из выбранных пользователей"
        example="например, Петя"
        options={place.сервер ? [{ value: 'everyone', label: '@everyone' }, ...personOptions] : personOptions}
        picked={of('упоминает')}
        onChange={(list) => replaceKind('упоминает', list)}
        lookup={lookup}
      />
      {place.сервер ? (
        <MultiPick title="В канале" hint="Отправлено в любом из выбранных каналов" example="например, #общий" options={channelOptions} picked={of('в').filter((token) => token.значение !== WHOLE_SERVER)} onChange={(list) => replaceKind('в', list)} />
      ) : null}
      <fieldset className="search-filter">
        <legend>Имеет</legend>
        <p className="search-filter-hint">Содержит любой из выбранных типов данных</p>
        {HAS_KINDS.map((kind) => (
          <Toggle key={kind.value} label={kind.label} on={of('имеет').some((token) => token.значение === kind.value)} onToggle={() => toggle('имеет', kind.value, kind.label)} />
        ))}
      </fieldset>
      <fieldset className="search-filter">
        <legend>Дата</legend>
        <p className="search-filter-hint">Когда отправлено сообщение</p>
        {DATE_KINDS.map(({ вид, label }) => (
          <div key={вид} className="search-filter-date">
            <span>{label}</span>
            <DatePicker value={of(вид)[0]?.значение ?? null} label={`Дата «${label}»`} onChange={(value) => setTokens(addToken(tokens, { вид, значение: value, подпись: dayLabel(value) }))} />
            {of(вид).length > 0 ? (
              <button type="button" className="button secondary small" onClick={() => replaceKind(вид, [])}>
                Убрать дату
              </button>
            ) : null}
          </div>
        ))}
        {WHEN_CHOICES.map((choice, index) => (
          <Toggle key={choice.value} label={['За сегодня', 'За неделю', 'За месяц'][index]} on={of('когда').some((token) => token.значение === choice.value)} onToggle={() => toggle('когда', choice.value, choice.label)} />
        ))}
      </fieldset>
      <fieldset className="search-filter" role="radiogroup" aria-label="Закреплено">
        <legend>Закреплено</legend>
        <p className="search-filter-hint">Закреплено ли сообщение в канале</p>
        {[
          { value: null, label: 'Неважно' },
          { value: 'true', label: 'Да' },
          { value: 'false', label: 'Нет' },
        ].map((choice) => (
          <label key={choice.label} className="search-filter-radio">
            <input
              type="radio"
              name="search-pinned"
              checked={(of('закреплено')[0]?.значение ?? null) === choice.value}
              onChange={() => replaceKind('закреплено', choice.value ? [{ вид: 'закреплено', значение: choice.value, подпись: choice.label.toLowerCase() }] : [])}
            />
            {choice.label}
          </label>
        ))}
      </fieldset>
    </Modal>
  );
}
