import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, BORIS, signIn, signedInSocket, startTestStand } from './client.js';

const CHANNEL = 'c-polls';

describe('polls: publishing, voting, withdrawing and closing', () => {
  let stand;
  let alice;
  let boris;
  let aliceCookie;
  before(async () => {
    stand = await startTestStand();
    stand.state.guilds.set('g1', { id: 'g1', name: 'Курилка', members: new Set([ALICE.steamId64, BORIS.steamId64]), channels: [{ id: CHANNEL, name: 'общий', type: 'text' }] });
    aliceCookie = await signIn(stand.origin, ALICE);
    alice = await signedInSocket(stand.origin, aliceCookie);
    boris = await signedInSocket(stand.origin, await signIn(stand.origin, BORIS));
  });
  after(() => stand.close());

  async function published(poll) {
    const nonce = `n-${Math.random()}`;
    alice.send({ t: 'msg:send', d: { channelId: CHANNEL, content: '', nonce, poll } });
    return (await alice.next((frame) => (frame.t === 'msg:new' || frame.t === 'send-refused') && frame.d.nonce === nonce)).d;
  }
  const update = (ws, id) => ws.next((frame) => frame.t === 'poll:update' && frame.d.messageId === id);
  const mine = (ws, id) => ws.next((frame) => frame.t === 'poll:mine' && frame.d.messageId === id);

  test('a published poll is trimmed, closes after its minutes and starts with no votes', async () => {
    const before = Date.now();
    const { message } = await published({ question: ' Куда? ', options: [' в кино ', 'в парк'], multi: false, minutes: 15 });
    assert.equal(message.kind, 'poll');
    assert.deepEqual(
      { ...message.poll, closesAt: undefined },
      { question: 'Куда?', options: [{ text: 'в кино', votes: 0 }, { text: 'в парк', votes: 0 }], multi: false, closesAt: undefined, total: 0, mine: [] },
    );
    const closes = Date.parse(message.poll.closesAt) - before;
    assert.ok(closes >= 15 * 60_000 && closes < 15 * 60_000 + 5000, `closes in ${closes} ms`);
  });

  test('votes count per person; a re-vote moves it, an empty vote withdraws it; readers see their own choice', async () => {
    const { message } = await published({ question: 'Чай или кофе?', options: ['чай', 'кофе'], multi: false, minutes: 0 });
    const steps = [
      [alice, [0], [1, 0], 1],
      [boris, [0], [2, 0], 2],
      [boris, [1], [1, 1], 2],
      [alice, [], [0, 1], 1],
    ];
    for (const [ws, options, votes, total] of steps) {
      ws.send({ t: 'poll:vote', d: { messageId: message.id, options } });
      const seen = await update(alice, message.id);
      assert.deepEqual([seen.d.poll.options.map((option) => option.votes), seen.d.poll.total], [votes, total]);
      assert.deepEqual((await mine(ws, message.id)).d.mine, options);
    }
    const page = await fetch(`${stand.origin}/api/channels/${CHANNEL}/messages`, { headers: { cookie: aliceCookie } }).then((response) => response.json());
    assert.deepEqual(page.find((item) => item.id === message.id).poll.mine, []);
  });

  test('a vote that cannot count leaves the poll as it was: two answers to a single-answer poll, an unknown option', async () => {
    const { message } = await published({ question: 'Один?', options: ['да', 'нет'], multi: false, minutes: 0 });
    for (const options of [[0, 1], [5]]) {
      boris.send({ t: 'poll:vote', d: { messageId: message.id, options } });
      const seen = await update(boris, message.id);
      assert.deepEqual([seen.d.poll.options.map((option) => option.votes), seen.d.poll.total], [[0, 0], 0]);
      assert.deepEqual((await mine(boris, message.id)).d.mine, []);
    }
  });

  test('several answers on a multi-answer poll count once per person', async () => {
    const { message } = await published({ question: 'Что взять?', options: ['хлеб', 'сыр', 'чай'], multi: true, minutes: 0 });
    boris.send({ t: 'poll:vote', d: { messageId: message.id, options: [2, 0, 2] } });
    const seen = await update(alice, message.id);
    assert.deepEqual([seen.d.poll.options.map((option) => option.votes), seen.d.poll.total], [[1, 0, 1], 1]);
  });

  test('only the author closes a poll; a closed poll takes no votes; polls are not edited and have at most ten options', async () => {
    const { message } = await published({ question: 'Закрыть?', options: ['да', 'нет'], multi: false, minutes: 0 });
    boris.send({ t: 'poll:close', d: { messageId: message.id } });
    assert.equal((await boris.next((frame) => frame.t === 'send-refused')).d.reason, 'no-poll-close');
    alice.send({ t: 'poll:close', d: { messageId: message.id } });
    assert.ok(Date.parse((await update(boris, message.id)).d.poll.closesAt) <= Date.now());
    boris.send({ t: 'poll:vote', d: { messageId: message.id, options: [0] } });
    assert.equal((await update(boris, message.id)).d.poll.total, 0);
    alice.send({ t: 'msg:edit', d: { id: message.id, content: 'другой вопрос' } });
    assert.equal((await alice.next((frame) => frame.t === 'send-refused' && frame.d.reason === 'no-poll-edit')).d.reason, 'no-poll-edit');
    const refused = await published({ question: 'Много?', options: Array.from({ length: 11 }, (_, i) => `вариант ${i}`), multi: false, minutes: 0 });
    assert.deepEqual([refused.reason, refused.max], ['poll-too-many', 10]);
  });
});
