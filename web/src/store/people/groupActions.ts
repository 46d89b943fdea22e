// Group conversations, friend removal and nicknames, blocks and ignores. Each mutation ends in a result
// or one toast; outcomes that cannot be confirmed say so instead of guessing.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { текстКодаОтказа, текстОтказаПоЧастоте } from '../../services/refusals/refusalTexts';
import { dropGroupOperation, groupOperationFor } from '../../services/cache/groupOperationIds';
import { captureSessionOwner } from '../../services/session/useSession';
import { readGroupCreationResponse } from '../../shared/wire/people';
import { loadDms } from './social';
import { me } from '../core/currentUser';
import { объяснитьОтказ, runSingle, serviceToast } from '../view';
import { app } from '../core/useApp';
import { setPeople } from './setPeople';

const json = (body: unknown): RequestInit => ({ body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });
const unknown = (outcome: RequestOutcome) => outcome.status === 0 || outcome.status === 408 || outcome.status >= 500;
const code = (outcome: RequestOutcome) => (typeof outcome.отказ?.error === 'string' ? outcome.отказ.error : '');

export function groupRefusalText(outcome: RequestOutcome): string | null {
  switch (code(outcome)) {
    case 'group-full': {
      const max = outcome.отказ?.max;
      return `В группе уже предельное число участников${typeof max === 'number' ? ` — ${max}` : ''}.`;
    }
    case 'not a friend':
    case 'not-in-circle':
      return 'Позвать в группу можно того, с кем есть переписка, дружба или общий сервер.';
    case 'not a member':
      return 'Этого человека в группе уже нет.';
    case 'not a group':
      return 'Это переписка вдвоём, а не группа — состав в ней не меняется.';
    case 'dm-closed':
      return 'Кто-то из участников не принимает сообщения от этого человека.';
    default:
      return null;
  }
}

async function groupChange(title: string, path: string, init: RequestInit): Promise<RequestOutcome> {
  const outcome = await запрос(path, init);
  if (!outcome.ok) await explainGroupRefusal(title, outcome);
  return outcome;
}

/** The group texts take the place of the general ones for the same code. */
async function explainGroupRefusal(title: string, outcome: RequestOutcome): Promise<void> {
  const text = groupRefusalText(outcome);
  if (text) serviceToast(`отказ-${title}-${outcome.status}`, title, text);
  else await объяснитьОтказ(title, outcome);
}

export type GroupCreation = { state: 'created'; groupId: string } | { state: 'stale' } | { state: 'refused' | 'unknown'; message: string };

const CREATE_ATTEMPTS = 2;
const RETRY_MS = 600;
const UNCONFIRMED = 'Сервер не ответил. Нажмите «Создать группу» ещё раз — вторая такая же группа не появится.';
const DROPS_OPERATION = new Set(['group-operation-clock', 'group-operation-expired', 'group-operation-unavailable']);

function creationRefusal(outcome: RequestOutcome): string {
  if (outcome.status === 429) return текстОтказаПоЧастоте(outcome.отказ);
  if (code(outcome) === 'not allowed' || code(outcome) === 'not-in-circle' || outcome.status === 403) return 'Собрать группу можно из тех, с кем есть общий сервер или переписка.';
  return groupRefusalText(outcome) ?? текстКодаОтказа(outcome.отказ) ?? 'Группа не создана. Попробуйте ещё раз.';
}

/** One operation id per member set, kept for retries so the service makes one group. */
export async function createGroup(memberIds: readonly string[]): Promise<GroupCreation> {
  const user = me();
  if (!user) return { state: 'stale' };
  const owner = captureSessionOwner();
  const ids = [...new Set(memberIds)].sort();
  const operationId = groupOperationFor('create', ids, Date.now());
  for (let attempt = 0; attempt < CREATE_ATTEMPTS; attempt += 1) {
    if (attempt > 0) await new Promise((done) => setTimeout(done, RETRY_MS));
    const outcome = await запрос('/api/dms', { method: 'POST', ...json({ group: { memberIds: ids }, operationId }) });
    if (!owner()) return { state: 'stale' };
    if (outcome.ok) {
      const group = readGroupCreationResponse(await outcome.json().catch(() => null), user.steamId64, operationId, ids);
      if (!group) continue;
      dropGroupOperation('create', ids, operationId);
      setPeople((state) => ({ dms: [group, ...state.dms.filter((dm) => dm.id !== group.id)] }));
      void loadDms();
      return { state: 'created', groupId: group.id };
    }
    if (unknown(outcome)) continue;
    if (DROPS_OPERATION.has(code(outcome))) dropGroupOperation('create', ids, operationId);
    return { state: 'refused', message: creationRefusal(outcome) };
  }
  return { state: 'unknown', message: UNCONFIRMED };
}

export const updateDm = (id: string, patch: Record<string, unknown>) => groupChange('Группа не изменена', `/api/dms/${id}`, { method: 'PATCH', ...json(patch) });
export const leaveGroup = (id: string) => runSingle('leave-group', () => groupChange('Из группы не вышли', `/api/dms/${id}/leave`, { method: 'POST' }));
export const deleteGroup = (id: string) => groupChange('Группа не удалена', `/api/dms/${id}`, { method: 'DELETE' });

export async function transferGroup(id: string, userId: string): Promise<null | 'stale' | string> {
  const owner = me()?.steamId64;
  const outcome = await запрос(`/api/dms/${id}/owner`, { method: 'POST', ...json({ userId }) });
  if (me()?.steamId64 !== owner) return 'stale';
  if (!outcome.ok) return code(outcome) || 'error';
  setPeople((state) => ({ dms: state.dms.map((dm) => (dm.id === id ? { ...dm, createdBy: userId } : dm)) }));
  return null;
}

/** True when added, false when refused (the reason already told), null when no answer confirmed it. */
export async function addToGroup(id: string, userId: string, { тихо = false }: { тихо?: boolean } = {}): Promise<boolean | null> {
  const send = () => запрос(`/api/dms/${id}/members`, { method: 'POST', ...json({ steamId64: userId }) });
  let outcome = await send();
  if (unknown(outcome)) {
    await new Promise((done) => setTimeout(done, RETRY_MS));
    outcome = await send();
  }
  const body = outcome.ok ? ((await outcome.json().catch(() => null)) as { ok?: unknown; name?: unknown } | null) : null;
  if (unknown(outcome) || (outcome.ok && body?.ok !== true)) {
    if (!тихо) serviceToast(`group-add-${id}-${userId}`, 'Не удалось добавить в группу', 'Сервер не ответил. Попробуйте ещё раз — дважды человек не добавится.');
    return null;
  }
  if (!outcome.ok) {
    await explainGroupRefusal('Не удалось добавить в группу', outcome);
    return false;
  }
  if (!тихо) {
    await loadDms();
    const text = typeof body?.name === 'string' && body.name !== '' ? `${body.name} теперь в этой группе.` : 'Человек добавлен в группу.';
    serviceToast(`group-add-${id}-${userId}`, 'Теперь в группе', text, { тон: 'успех' });
  }
  return true;
}

export async function removeFromGroup(id: string, userId: string): Promise<boolean> {
  const before = app().dms;
  const outcome = await runSingle('remove-member', () => groupChange('Не удалось удалить из группы', `/api/dms/${id}/members/${userId}`, { method: 'DELETE' }));
  if (!outcome?.ok) return false;
  if (app().dms === before) {
    setPeople((state) => ({ dms: state.dms.map((dm) => (dm.id === id ? { ...dm, members: dm.members.filter((member) => member.steamId64 !== userId) } : dm)) }));
  }
  return true;
}

// Friends.
export async function removeFriend(userId: string): Promise<boolean> {
  const outcome = await запрос(`/api/friends/${userId}`, { method: 'DELETE' });
  if (outcome.ok) return true;
  if (unknown(outcome)) serviceToast(`friend-remove-${userId}`, 'Не удалось удалить из друзей', 'Удаление из друзей не подтверждено. Проверьте данные перед повтором.');
  else await объяснитьОтказ('Не удалось удалить из друзей', outcome);
  return false;
}

const nicknameJobs = new Set<string>();
export async function setFriendNickname(userId: string, nickname: string | null): Promise<boolean> {
  if (nicknameJobs.has(userId) || nicknameJobs.size >= 16) {
    serviceToast('nickname-busy', 'Прозвище', 'Предыдущие изменения ещё сохраняются. Подождите немного и повторите.');
    return false;
  }
  nicknameJobs.add(userId);
  try {
    const outcome = await запрос(`/api/friends/${userId}/nickname`, { method: 'PUT', ...json({ nickname: nickname === '' ? null : nickname }) });
    if (outcome.ok) {
      setPeople((state) => {
        const friendNicknames = { ...state.friendNicknames };
        if (nickname) friendNicknames[userId] = nickname;
        else delete friendNicknames[userId];
        return { friendNicknames };
      });
      return true;
    }
    if (unknown(outcome)) serviceToast(`nickname-${userId}`, 'Прозвище', 'Не удалось подтвердить прозвище. Проверьте его перед повтором.');
    else await объяснитьОтказ('Прозвище не сохранено', outcome, { 403: 'Не удалось изменить прозвище для этого человека.' });
    return false;
  } finally {
    nicknameJobs.delete(userId);
  }
}

// Blocks and ignores.
/** True when the list arrived, false when it failed, null when the account changed meanwhile. */
async function personList(path: string, field: 'blocked' | 'ignored'): Promise<boolean | null> {
  const owner = me()?.steamId64;
  const outcome = await запрос(path);
  if (me()?.steamId64 !== owner) return null;
  const body = outcome.ok ? ((await outcome.json().catch(() => null)) as unknown) : null;
  if (me()?.steamId64 !== owner) return null;
  const list = Array.isArray(body) ? body : Array.isArray((body as Record<string, unknown> | null)?.[field]) ? ((body as Record<string, unknown>)[field] as unknown[]) : null;
  if (!list) return false;
  setPeople({ [field]: list.filter((item): item is Record<string, unknown> => typeof (item as { steamId64?: unknown } | null)?.steamId64 === 'string') });
  return true;
}

export async function loadBlocks(): Promise<void> {
  setPeople({ blocksLoading: true });
  const loaded = await personList('/api/me/blocks', 'blocked');
  if (loaded === null) return setPeople({ blocksLoading: false });
  setPeople(loaded ? { blocksLoading: false, blocksLoaded: true, blocksFailed: false } : { blocksLoading: false, blocksFailed: true });
}

export const loadIgnores = async (): Promise<void> => void (await personList('/api/me/ignores', 'ignored'));

async function personChange(path: string, method: 'DELETE' | 'POST', title: string, unconfirmed: string): Promise<boolean> {
  const outcome = await запрос(path, { method });
  if (outcome.ok) return true;
  if (unknown(outcome)) serviceToast(`${path}-${method}`, unconfirmed, 'Не удалось подтвердить результат. Проверьте список перед повтором — изменение могло пройти.');
  else await объяснитьОтказ(title, outcome);
  return false;
}

export async function unblockUser(id: string): Promise<boolean> {
  const done = await personChange(`/api/users/${id}/block`, 'DELETE', 'Блокировка не снята', 'Изменение блокировки не подтверждено');
  if (done) setPeople((state) => ({ blocked: state.blocked.filter((person) => person.steamId64 !== id) }));
  return done;
}

export async function ignoreUser(id: string): Promise<boolean> {
  const done = await personChange(`/api/users/${id}/ignore`, 'POST', 'Не игнорируется', 'Изменение игнора не подтверждено');
  if (done) {
    setPeople((state) => ({ ignored: state.ignored.some((person) => person.steamId64 === id) ? state.ignored : [...state.ignored, { steamId64: id }] }));
  }
  return done;
}

export async function unignoreUser(id: string): Promise<boolean> {
  const done = await personChange(`/api/users/${id}/ignore`, 'DELETE', 'Игнор не снят', 'Изменение игнора не подтверждено');
  if (done) setPeople((state) => ({ ignored: state.ignored.filter((person) => person.steamId64 !== id) }));
  return done;
}
