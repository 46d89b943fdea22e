import { describe, expect, it } from 'vitest';
import { rest, setupRestStub } from '../../../../store/core/restStubForTests';
import { createEntranceChoices, splitSoundId } from './entranceChoices';

setupRestStub();

const page = (choices: { scope: string; soundId: string; sourceGuildId: string | null }[], next: string | null = null) => ({ status: 200, body: { choices, next } });
const ONE = { scope: 'g1', soundId: 'b:quack', sourceGuildId: null };

describe('entrance sound choices', () => {
  it('reads every page and refuses a page whose `next` is not its last scope', async () => {
    const entrance = createEntranceChoices();
    rest.answer = (url) => (url.includes('after=a') ? page([ONE]) : page([{ scope: 'a', soundId: 'b:horn', sourceGuildId: null }], 'a'));
    await entrance.read();
    expect(entrance.store.getState().choices?.map((choice) => choice.scope)).toEqual(['a', 'g1']);

    rest.answer = () => page([ONE], 'zz');
    await entrance.read();
    expect(entrance.store.getState().readFailure).toBe('Не удалось загрузить выбор звука входа. Повторите чтение.');
  });

  it('an answer of 502 blocks further writes until a read settles them', async () => {
    const entrance = createEntranceChoices();
    rest.answer = () => page([]);
    await entrance.read();
    rest.answer = () => ({ status: 502, body: {} });
    await entrance.write('g1', 'b:quack', true);
    expect(entrance.store.getState().unknown).toBe(true);
    const writes = () => rest.fetches.filter((fetch) => fetch.method === 'PUT').length;
    expect(writes()).toBe(1);
    expect(await entrance.write('g1', 'b:horn', true)).toBe(false);
    expect(writes()).toBe(1);
    rest.answer = () => page([ONE]);
    await entrance.read();
    expect(entrance.store.getState()).toMatchObject({ unknown: false, choices: [ONE] });
    rest.answer = () => ({ status: 200, body: { ok: true } });
    expect(await entrance.write('g1', 'g7:snd-1', true)).toBe(true);
    expect(rest.fetches.at(-1)?.body).toEqual({ guildId: 'g1', soundId: 'snd-1', sourceGuildId: 'g7' });
    expect(entrance.store.getState().choices).toEqual([{ scope: 'g1', soundId: 'snd-1', sourceGuildId: 'g7' }]);
  });

  it('without the capability only removing is sent; a 2xx without `ok` is unknown, a 403 a refusal', async () => {
    const entrance = createEntranceChoices();
    rest.answer = () => page([ONE]);
    await entrance.read();
    expect(await entrance.write('g1', 'b:horn', false)).toBe(false);
    rest.answer = () => ({ status: 403, body: { error: 'entrance-locked' } });
    await entrance.write('g1', 'b:horn', true);
    expect(entrance.store.getState()).toMatchObject({ unknown: false, writeFailure: 'Звук входа доступен с подпиской.' });
    rest.answer = () => ({ status: 200, body: { ok: true } });
    await entrance.write('g1', '', false);
    expect(rest.fetches.at(-1)?.body).toEqual({ guildId: 'g1', soundId: null, sourceGuildId: null });
    expect(entrance.store.getState().choices).toEqual([]);
    rest.answer = () => ({ status: 200, body: {} });
    await entrance.write('', '', false);
    expect(entrance.store.getState().unknown).toBe(true);
  });

  it('splits guild, built-in and empty sound ids', () => {
    expect([splitSoundId('g1:abc'), splitSoundId('b:quack'), splitSoundId('')]).toEqual([
      { soundId: 'abc', sourceGuildId: 'g1' },
      { soundId: 'b:quack', sourceGuildId: null },
      { soundId: null, sourceGuildId: null },
    ]);
  });
});
