// Whom a group may still take: the service's candidates (friends stand in until they arrive) minus
// the members, with the seats left and a hint about how current the list is.
import { useEffect, useMemo, useState } from 'react';
import { запрос } from '../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { captureSessionOwner } from '../../services/session/useSession';
import { readPickerCandidates, type PickerCandidate } from '../../shared/wire/peoplePickerResponses';
import type { DmSummary } from '../../shared/wire/people';
import * as store from '../../store';

export const GROUP_CEILING = 10;
const LIST_MAX = 500;

type Load = { state: 'loading' | 'done' | 'failed'; error: string | null; repeated: boolean };

const text = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

function friendsAsCandidates(friends: readonly Record<string, unknown>[]): PickerCandidate[] {
  return friends.flatMap((friend) => {
    const id = text(friend.steamId64);
    return id ? [{ steamId64: id, name: text(friend.name) ?? id, avatar: text(friend.avatar), online: friend.online === true, друг: true, общие: [], username: null, badge: null }] : [];
  });
}

export function useGroupCandidates(group: DmSummary, query: string) {
  const [owner] = useState(() => captureSessionOwner());
  const friends = store.useApp((state) => state.friends);
  const nicknames = store.useApp((state) => state.friendNicknames);
  const [list, setList] = useState<PickerCandidate[] | null>(null);
  const [friendsOnly, setFriendsOnly] = useState(false);
  const [load, setLoad] = useState<Load>({ state: 'loading', error: null, repeated: false });
  const [retired, setRetired] = useState(false);
  const [waitUntil, setWaitUntil] = useState(0);
  const [round, setRound] = useState(0);

  useEffect(() => {
    const abort = new AbortController();
    const failed = (error: string) => setLoad({ state: 'failed', error, repeated: round > 0 });
    void (async () => {
      const outcome = await запрос('/api/dms/candidates', { signal: abort.signal });
      if (abort.signal.aborted) return;
      if (!owner()) return setRetired(true);
      if (!outcome.ok) {
        if ([401, 403, 404].includes(outcome.status)) {
          setFriendsOnly(true);
          return failed(текстНеЗагрузилось(outcome));
        }
        if (outcome.status === 429) setWaitUntil(Date.now() + Math.max(outcome.ждатьМс, typeof outcome.отказ?.retryAfterMs === 'number' ? outcome.отказ.retryAfterMs : 0));
        return failed(outcome.status === 0 ? 'Не удалось загрузить список.' : текстНеЗагрузилось(outcome));
      }
      const body = (await outcome.json().catch(() => null)) as { candidates?: unknown } | null;
      const read = Array.isArray(body?.candidates) && body.candidates.length > LIST_MAX ? null : readPickerCandidates(body);
      if (abort.signal.aborted) return;
      if (!read) return failed('Сервер прислал некорректный список.');
      setList(read);
      setLoad({ state: 'done', error: null, repeated: round > 0 });
    })();
    return () => abort.abort();
  }, [owner, round]);

  const refresh = () => {
    if (load.state === 'loading' || retired || Date.now() < waitUntil) return;
    setLoad({ state: 'loading', error: null, repeated: true });
    setRound((n) => n + 1);
  };

  const members = useMemo(() => new Set(group.members.map((member) => member.steamId64)), [group.members]);
  const source = useMemo(() => (friendsOnly || !list ? friendsAsCandidates(friends) : list), [friendsOnly, list, friends]);
  const pool = useMemo(() => source.filter((person) => !members.has(person.steamId64)), [source, members]);
  const needle = query.trim().toLocaleLowerCase('ru');
  const shownName = (person: PickerCandidate) => nicknames[person.steamId64] || person.name;
  const visible = needle === '' ? pool : pool.filter((person) => shownName(person).toLocaleLowerCase('ru').includes(needle));
  const capacity = group.capacity ?? GROUP_CEILING;
  const left = Math.max(0, capacity - group.members.length);

  let hint: string | null = null;
  if (retired) hint = 'Сессия изменилась. Откройте окно заново.';
  else if (friendsOnly) hint = load.state === 'loading' ? 'Проверяем доступ к списку кандидатов…' : load.error;
  else if (load.state === 'loading') hint = list ? 'Обновляем список кандидатов…' : 'Проверяем, кого ещё можно позвать. Пока показаны друзья.';
  else if (load.state === 'failed') hint = list ? `Не удалось обновить список. ${load.error} Показан предыдущий ответ.` : `Список неполный: ${load.error} Пока доступны только друзья.`;
  else if (load.repeated) hint = 'Список кандидатов обновлён.';

  const empty = (linkWord: 'выше' | 'ниже'): string => {
    if (load.state === 'failed') return 'Актуальный список кандидатов не проверен.';
    if (load.state === 'loading' && pool.length === 0 && list) return 'Проверяем список кандидатов…';
    if (pool.length > 0) return 'В показанном списке никого с таким именем.';
    if (load.state === 'loading') return 'Собираем, кого можно позвать…';
    if (source.length === 0) return linkWord === 'ниже' ? 'Пока некого добавить — позовите ссылкой ниже.' : 'Пока некого добавить.';
    return `Все, кого можно позвать, уже здесь. Остальных — ссылкой ${linkWord}.`;
  };

  return { pool, visible, empty, shownName, capacity, left, full: left === 0, hint, load: load.state, hasList: list !== null, retired, refresh };
}
