// "Новое сообщение": one person opens a direct conversation, several form a group.
import { useMemo, useRef, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { Modal } from '../../../kit/Modal';
import { effectiveStatus, type PresenceStatus } from '../../../kit/presence';
import { captureSessionOwner, useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { PersonField, PersonList, PersonRow, type ChosenPerson } from '../personPick/PersonPick';
import { useCandidates, useServerSearch } from '../personPick/pickerPeople';
import { useActivitySlice } from '../personPick/useActivitySlice';
import { buildPool, CEILING_TIP, emptyState, filterPool, hintText, normalQuery, OTHERS_MAX, SEARCH_FROM, type PoolPerson } from './newDmPool';
import './newDm.css';

export interface NewDmModalProps {
  onClose: () => void;
  initial?: readonly ChosenPerson[];
}

const GROUP_THROWN = 'Сервер не ответил. Нажмите «Создать группу» ещё раз — вторая такая же группа не появится.';
const DM_THROWN = 'Не удалось открыть переписку. Попробуйте ещё раз.';

const NOBODY: readonly ChosenPerson[] = [];

export function NewDmModal({ onClose, initial = NOBODY }: NewDmModalProps) {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const people = store.useApp(useShallow((state) => ({ friends: state.friends, dms: state.dms, blocked: state.blocked, nicknames: state.friendNicknames })));
  // Presence as it was at opening, so rows do not jump while the dialog is open.
  const [statusOf] = useState(() => {
    const { presence, activity } = store.useApp.getState();
    return (id: string): PresenceStatus => effectiveStatus(presence[id] === true, activity[id]);
  });
  const [bound] = useState(() => ({ owner: captureSessionOwner(), initial }));
  const alive = useRef(true);
  const candidates = useCandidates();
  const activityOf = useActivitySlice();
  const [query, setQuery] = useState('');
  const [chosen, setChosen] = useState<ChosenPerson[]>(() => initial.slice(0, OTHERS_MAX).map(({ steamId64, name, avatar }) => ({ steamId64, name, avatar })));
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const list = useRef<HTMLDivElement>(null);

  const blocked = useMemo(() => new Set(people.blocked.map((person) => String(person.steamId64))), [people.blocked]);
  const pool = useMemo(
    () => buildPool({ me, preselected: initial, candidates: candidates.list, friends: people.friends, dms: people.dms, blocked, nicknames: people.nicknames, statusOf }),
    [me, initial, candidates.list, people.friends, people.dms, blocked, people.nicknames, statusOf],
  );
  const matched = filterPool(pool, query, people.nicknames);
  const needle = normalQuery(query);
  const { search, retry: retrySearch } = useServerSearch(needle, needle.length >= SEARCH_FROM && matched.length === 0);
  const visible: PoolPerson[] = search.state === 'done' ? search.people.filter((person) => person.steamId64 !== me && !blocked.has(person.steamId64)) : matched;

  const still = () => alive.current && bound.owner() && bound.initial === initial;
  const isChosen = (id: string) => chosen.some((person) => person.steamId64 === id);
  const toggle = (person: PoolPerson) => {
    setMessage(null);
    setChosen((now) => (now.some((one) => one.steamId64 === person.steamId64) ? now.filter((one) => one.steamId64 !== person.steamId64) : [...now, { steamId64: person.steamId64, name: person.name, avatar: person.avatar }]));
  };
  const refusal = (person: PoolPerson): string | null => {
    if (busy) return 'Подождите — создаём переписку';
    return !isChosen(person.steamId64) && chosen.length >= OTHERS_MAX ? CEILING_TIP : null;
  };

  const submit = async (forceGroup = false) => {
    if (busy || chosen.length === 0) return;
    setBusy(true);
    const group = forceGroup || chosen.length > 1;
    try {
      if (!group) {
        const opened = await store.openDmWithIdentity(chosen[0].steamId64, still);
        if (opened.dmId && still()) onClose();
        return;
      }
      const result = await store.createGroup(chosen.map((person) => person.steamId64));
      if (!still()) return;
      if (result.state === 'created') {
        store.selectDm(result.groupId);
        onClose();
      } else if (result.state !== 'stale') setMessage(result.message);
    } catch {
      if (still()) setMessage(group ? GROUP_THROWN : DM_THROWN);
    } finally {
      if (alive.current) setBusy(false);
    }
  };

  const enter = () => {
    const open = visible.filter((person) => !isChosen(person.steamId64));
    if (needle !== '' && visible.length === 1 && open.length === 1) {
      toggle(open[0]);
      setQuery('');
    } else void submit();
  };

  const empty = emptyState({ candidates: candidates.state, poolSize: pool.length, query, search: search.state });
  const retryButton = (what: 'search' | 'candidates') => (
    <button type="button" className="button secondary small" onClick={what === 'search' ? retrySearch : candidates.retry}>
      {what === 'search' ? 'Повторить поиск' : 'Повторить'}
    </button>
  );
  return (
    <Modal
      title="Новое сообщение"
      onClose={() => {
        alive.current = false;
        onClose();
      }}
      className="new-dm-modal"
      footer={
        <div className="new-dm-foot">
          {chosen.length === 1 ? (
            <button type="button" className="button secondary" disabled={busy} onClick={() => void submit(true)}>
              Собрать группу
            </button>
          ) : null}
          <button type="button" className="button primary" disabled={busy || chosen.length === 0} onClick={() => void submit()}>
            {chosen.length > 1 ? 'Создать группу' : 'Написать'}
          </button>
        </div>
      }
    >
      <p className={message ? 'new-dm-hint new-dm-message' : 'new-dm-hint'} role={message ? 'alert' : undefined}>
        {message ?? hintText(chosen.length)}
      </p>
      <PersonField
        фишки={chosen}
        запрос={query}
        задатьЗапрос={setQuery}
        снять={(id) => setChosen((now) => now.filter((person) => person.steamId64 !== id))}
        onEnter={enter}
        подсказка={chosen.length > 0 ? 'Добавить ещё' : 'Кому написать?'}
        имяПоля="Кому написать"
        список={list}
        disabled={busy}
      />
      <p className="new-dm-count">
        Выбрано {chosen.length} из {OTHERS_MAX}
      </p>
      {candidates.state === 'failed' && pool.length > 0 ? (
        <p className="new-dm-note" role="status">
          Соседи по серверам не загрузились — видны друзья и переписки. {retryButton('candidates')}
        </p>
      ) : null}
      <PersonList
        элементы={visible}
        прокрутка={list}
        имя="С кем начать разговор"
        пусто={
          empty.kind === 'skeleton' ? (
            <p className="new-dm-empty" role="status">
              Собираем, кому можно написать…
            </p>
          ) : (
            <p className="new-dm-empty">
              {empty.text} {empty.retry ? retryButton(empty.retry) : null}
            </p>
          )
        }
        строка={(person) => (
          <PersonRow
            к={person}
            прозвище={people.nicknames[person.steamId64] ?? null}
            статус={statusOf(person.steamId64)}
            звание={person.badge}
            срез={activityOf(person)}
            отмечен={isChosen(person.steamId64)}
            нельзя={refusal(person)}
            переключить={() => toggle(person)}
          />
        )}
      />
    </Modal>
  );
}
