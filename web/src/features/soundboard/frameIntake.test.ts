import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFrameIntake, type IntakeWorld } from './frameIntake';
import type { PlayResult } from './soundPlayer';

const ME = '76561198000000001';
const VERA = '76561198000000009';
const J = '123e4567-e89b-42d3-a456-426614174000';
const R = '223e4567-e89b-42d3-a456-426614174000';

function world(over: Partial<IntakeWorld> = {}) {
  const played: string[] = [];
  const said: string[] = [];
  let result: PlayResult = 'играет';
  const shown: Record<string, string | undefined> = { [VERA]: J };
  const base: IntakeWorld = {
    play: (frame) => {
      played.push(frame.s);
      return Promise.resolve(result);
    },
    myId: () => ME,
    inChannel: (channelId) => channelId === 'c1',
    deafened: () => false,
    entranceSoundsOff: () => false,
    volume: () => 1,
    entranceOf: (_channelId, userId) => shown[userId],
    nameOf: () => 'Вера',
    ownJoinProof: () => R,
    bubble: (userId, sound) => said.push(`пузырь ${userId} ${sound.n} ${sound.мс}`),
    joinCall: () => said.push('joinCall'),
    peerJoin: (names) => said.push(`peerJoin ${names.join()}`),
    forgetSet: (guildId) => said.push(`забыть ${guildId}`),
    now: () => Date.now(),
    ...over,
  };
  return { intake: createFrameIntake(base), played, said, shown, fail: () => (result = 'не вышло') };
}
const sound = (d: Record<string, unknown>) => ({ t: 'voice:sound', d: { ch: 'c1', u: VERA, s: 's-gong', v: 1, n: 'Гонг', ...d } });
const yes = () => true;
const settle = () => new Promise((done) => setTimeout(done, 0));

describe('the soundboard frame intake', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['Date'] }));
  afterEach(() => vi.useRealTimers());

  it('plays the same entrance once', async () => {
    const { intake, played } = world();
    intake.принятьКадрПанели(sound({ k: 'join', j: J }), Date.now(), yes);
    intake.принятьКадрПанели(sound({ k: 'join', j: J }), Date.now(), yes);
    await settle();
    expect(played).toEqual(['s-gong']);
  });

  it('parks an entrance the room does not show yet and plays it once the room shows it', async () => {
    const { intake, played, shown } = world();
    shown[VERA] = undefined;
    intake.принятьКадрПанели(sound({ k: 'join', j: J }), Date.now(), yes);
    intake.roomChanged();
    expect(played).toEqual([]);
    shown[VERA] = J;
    intake.roomChanged();
    intake.roomChanged();
    await settle();
    expect(played).toEqual(['s-gong']);
  });

  it('ignores an own entrance of another join, frames 3000 ms old and invalid frames; plays nothing while deafened', async () => {
    const { intake, played } = world();
    intake.принятьКадрПанели(sound({ u: ME, k: 'join', j: J, r: J }), Date.now(), yes);
    intake.принятьКадрПанели(sound({ k: 'join', j: J }), Date.now() - 3000, yes);
    intake.принятьКадрПанели(sound({ j: J }), Date.now(), yes);
    intake.принятьКадрПанели(sound({ v: 'громко' }), Date.now(), yes);
    const deaf = world({ deafened: () => true });
    deaf.intake.принятьКадрПанели(sound({}), Date.now(), yes);
    await settle();
    expect([played, deaf.played]).toEqual([[], []]);
    // A deafened listener still sees who played what.
    expect(deaf.said).toEqual(['пузырь 76561198000000009 Гонг 2000']);
  });

  it('shows the bubble for the sound\'s length within 1.5..5.2 s and falls back to the join sound when an entrance fails', async () => {
    const { intake, said, fail } = world();
    intake.принятьКадрПанели(sound({ l: 900 }), Date.now(), yes);
    intake.принятьКадрПанели(sound({ l: 5200, s: 's-long' }), Date.now(), yes);
    fail();
    intake.принятьКадрПанели(sound({ k: 'join', j: J }), Date.now(), yes);
    intake.принятьКадрПанели({ t: 'sounds:update', d: { guildId: 'g1' } }, Date.now(), yes);
    await settle();
    expect(said).toEqual(['пузырь 76561198000000009 Гонг 1500', 'пузырь 76561198000000009 Гонг 5200', 'забыть g1', 'peerJoin Вера']);
  });
});
