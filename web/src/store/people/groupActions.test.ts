// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import {
  addToGroup,
  createGroup,
  deleteGroup,
  ignoreUser,
  leaveGroup,
  loadBlocks,
  removeFriend,
  removeFromGroup,
  setFriendNickname,
  transferGroup,
  unblockUser,
  unignoreUser,
  updateDm,
} from './groupActions';
import { ME, rest, setupRestStub } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';

setupRestStub();

const U1 = '76561198000000002';
const U2 = '76561198000000003';
const member = (steamId64: string) => ({ steamId64, name: steamId64.slice(-1), avatar: null });
const group = () => setApp({ dms: [{ id: 'd1', type: 'group', name: 'Г', members: [member(ME), member(U1), member(U2)], createdBy: ME } as never] });
const lastToast = () => app().toasts[0];

describe('group refusals', () => {
  it.each([
    { run: () => updateDm('d1', { name: 'Н' }), method: 'PATCH', url: '/api/dms/d1', title: 'Группа не изменена', error: 'not a group', text: 'Это переписка вдвоём, а не группа — состав в ней не меняется.' },
    { run: () => leaveGroup('d1'), method: 'POST', url: '/api/dms/d1/leave', title: 'Из группы не вышли', error: 'not a member', text: 'Этого человека в группе уже нет.' },
    { run: () => deleteGroup('d1'), method: 'DELETE', url: '/api/dms/d1', title: 'Группа не удалена', error: 'x', text: 'Не хватает прав.' },
    { run: () => addToGroup('d1', U1), method: 'POST', url: '/api/dms/d1/members', title: 'Не удалось добавить в группу', error: 'not-in-circle', text: 'Позвать в группу можно того, с кем есть переписка, дружба или общий сервер.' },
    { run: () => removeFromGroup('d1', U1), method: 'DELETE', url: `/api/dms/d1/members/${U1}`, title: 'Не удалось удалить из группы', error: 'dm-closed', text: 'Кто-то из участников не принимает сообщения от этого человека.' },
  ])('$url $method: $text', async ({ run, method, url, title, error, text }) => {
    group();
    rest.answer = () => ({ status: 403, body: { error } });
    await run();
    expect(rest.fetches[0]).toMatchObject({ method, url });
    expect(lastToast()).toMatchObject({ authorName: title, preview: text });
    expect(app().dms[0].members).toHaveLength(3);
  });

  it('a full group names its limit', async () => {
    group();
    rest.answer = () => ({ status: 409, body: { error: 'group-full', max: 10 } });
    await addToGroup('d1', U1);
    expect(lastToast().preview).toBe('В группе уже предельное число участников — 10.');
  });
});

describe('group changes', () => {
  it('a removed member leaves the local list', async () => {
    group();
    expect(await removeFromGroup('d1', U1)).toBe(true);
    expect(app().dms[0].members.map((item) => item.steamId64)).toEqual([ME, U2]);
  });

  it('an added member reloads the list and is announced by name', async () => {
    group();
    rest.answer = (url) => (url === '/api/dms' ? { status: 200, body: [] } : { status: 200, body: { ok: true, name: 'Боря' } });
    expect(await addToGroup('d1', U1)).toBe(true);
    expect(rest.fetches.map((call) => call.url)).toEqual(['/api/dms/d1/members', '/api/dms']);
    expect(lastToast()).toMatchObject({ authorName: 'Теперь в группе', preview: 'Боря теперь в этой группе.' });
  });

  it('an unanswered addition is sent once more, then says the person will not be added twice', async () => {
    group();
    rest.answer = () => ({ status: 0 });
    const added = addToGroup('d1', U1);
    await vi.advanceTimersByTimeAsync(5000);
    expect(await added).toBeNull();
    expect(rest.fetches.filter((call) => call.url === '/api/dms/d1/members')).toHaveLength(2);
    expect(lastToast().preview).toBe('Сервер не ответил. Попробуйте ещё раз — дважды человек не добавится.');
  });

  it('a quiet addition tells nothing and reloads nothing', async () => {
    group();
    rest.answer = () => ({ status: 200, body: { ok: true, name: 'Боря' } });
    expect(await addToGroup('d1', U1, { тихо: true })).toBe(true);
    expect(rest.fetches.map((call) => call.url)).toEqual(['/api/dms/d1/members']);
    expect(app().toasts).toHaveLength(0);
  });

  it('a new owner is applied; a refusal returns its code', async () => {
    group();
    expect(await transferGroup('d1', U1)).toBeNull();
    expect(app().dms[0].createdBy).toBe(U1);
    rest.answer = () => ({ status: 403, body: { error: 'not-owner' } });
    expect(await transferGroup('d1', U2)).toBe('not-owner');
    expect(app().dms[0].createdBy).toBe(U1);
  });

  const sentOperation = () => (rest.fetches.at(-1)?.body as { operationId: string }).operationId;
  const created = (operationId: string, replayed: boolean, members: string[]) => ({ id: 'g1', type: 'group', name: null, icon: null, createdBy: ME, members: members.map(member), operationId, replayed });

  it('a creation nobody answered is tried once more with the same operation id, then reported unknown', async () => {
    rest.answer = () => ({ status: 0 });
    const first = createGroup([U2, U1, U1]);
    await vi.advanceTimersByTimeAsync(5000);
    expect(await first).toEqual({ state: 'unknown', message: 'Сервер не ответил. Нажмите «Создать группу» ещё раз — вторая такая же группа не появится.' });
    const posts = () => rest.fetches.filter((call) => call.method === 'POST') as { body: { operationId: string; group: unknown } }[];
    expect(posts()).toHaveLength(2);
    expect(posts()[0].body.group).toEqual({ memberIds: [U1, U2] });
    expect(posts()[0].body.operationId).toMatch(/^\d{13}\.[0-9a-f]{32}$/);
    rest.answer = (url) => (url === '/api/dms' ? { status: 200, body: created(sentOperation(), true, [ME, U1]) } : { status: 404 });
    expect(await createGroup([U1, U2])).toEqual({ state: 'created', groupId: 'g1' });
    expect(posts()[2].body.operationId).toBe(posts()[0].body.operationId);
    expect(app().dms[0].id).toBe('g1');
  });

  it('a fresh creation whose members differ from the invited set is not taken as created', async () => {
    rest.answer = (url) => (url === '/api/dms' ? { status: 200, body: created(sentOperation(), false, [ME, U1]) } : { status: 404 });
    const result = createGroup([U1, U2]);
    await vi.advanceTimersByTimeAsync(5000);
    expect((await result).state).toBe('unknown');
  });

  it.each([
    { status: 403, error: 'not-in-circle', text: 'Собрать группу можно из тех, с кем есть общий сервер или переписка.' },
    { status: 400, error: 'bad', text: 'Группа не создана. Попробуйте ещё раз.' },
  ])('a refused creation ($error) says why', async ({ status, error, text }) => {
    rest.answer = () => ({ status, body: { error } });
    expect(await createGroup([U1])).toEqual({ state: 'refused', message: text });
  });
});

describe('friends, blocks and ignores', () => {
  it.each([
    { run: () => removeFriend(U1), status: 0, title: 'Не удалось удалить из друзей', text: 'Удаление из друзей не подтверждено. Проверьте данные перед повтором.' },
    { run: () => setFriendNickname(U1, 'Б'), status: 503, title: 'Прозвище', text: 'Не удалось подтвердить прозвище. Проверьте его перед повтором.' },
    { run: () => setFriendNickname(U1, 'Б'), status: 403, title: 'Прозвище не сохранено', text: 'Не удалось изменить прозвище для этого человека.' },
    { run: () => unblockUser(U1), status: 500, title: 'Изменение блокировки не подтверждено', text: 'Не удалось подтвердить результат. Проверьте список перед повтором — изменение могло пройти.' },
    { run: () => unblockUser(U1), status: 404, title: 'Блокировка не снята', text: 'Сервер ответил отказом (404).' },
    { run: () => ignoreUser(U1), status: 0, title: 'Изменение игнора не подтверждено', text: 'Не удалось подтвердить результат. Проверьте список перед повтором — изменение могло пройти.' },
    { run: () => ignoreUser(U1), status: 403, title: 'Не игнорируется', text: 'Не хватает прав.' },
    { run: () => unignoreUser(U1), status: 403, title: 'Игнор не снят', text: 'Не хватает прав.' },
  ])('$title: $text', async ({ run, status, title, text }) => {
    setApp({ blocked: [{ steamId64: U1 }], ignored: [], friendNicknames: {} });
    rest.answer = () => ({ status, body: { error: 'x' } });
    expect(await run()).toBe(false);
    expect(lastToast()).toMatchObject({ authorName: title, preview: text });
    expect(app()).toMatchObject({ blocked: [{ steamId64: U1 }], ignored: [], friendNicknames: {} });
  });

  it('successes change the lists and send the right requests', async () => {
    setApp({ blocked: [{ steamId64: U1 }], ignored: [] });
    await unblockUser(U1);
    await ignoreUser(U2);
    await setFriendNickname(U2, 'Вова');
    expect(app()).toMatchObject({ blocked: [], ignored: [{ steamId64: U2 }], friendNicknames: { [U2]: 'Вова' } });
    await unignoreUser(U2);
    await setFriendNickname(U2, '');
    expect(app()).toMatchObject({ ignored: [], friendNicknames: {} });
    expect(rest.fetches.map((call) => `${call.method} ${call.url}`)).toEqual([
      `DELETE /api/users/${U1}/block`,
      `POST /api/users/${U2}/ignore`,
      `PUT /api/friends/${U2}/nickname`,
      `DELETE /api/users/${U2}/ignore`,
      `PUT /api/friends/${U2}/nickname`,
    ]);
    expect(rest.fetches.at(-1)?.body).toEqual({ nickname: null });
  });

  it('the block list keeps only person records', async () => {
    rest.answer = () => ({ status: 200, body: { blocked: [{ steamId64: U1 }, { name: 'без id' }] } });
    await loadBlocks();
    expect(app().blocked).toEqual([{ steamId64: U1 }]);
  });
});
