import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  applyCapabilityLevels,
  capabilityLevelOverrides,
  capabilityPolicyVersion,
  freeCapabilityKeys,
  validateCapabilityChanges,
  ВОЗМОЖНОСТИ,
  возможностьДоступна,
  нарушенияХраповика,
  subscribeCapabilityPolicy,
  уровеньВозможности,
} from './capabilities';
import {
  ceilingPolicyVersion,
  subscribeCeilingPolicy,
  мойПотолок,
  нижеКода,
  отклоненияПотолков,
  потолок,
  потолокСамыйЩедрый,
  почемуНельзяЛичное,
  почемуНельзяНабор,
  почемуНельзяОтклонение,
  почемуНельзяПонизить,
  применитьОтклонения,
  путьВыше,
  сброситьОтклонения,
  уровеньНеНиже,
} from './ceilings';
import { THREAD_LIMITS } from './limits';
import { ЛЬГОТА_МС, уровеньСЛьготой } from './personLevel';
import { склонение } from './text';

afterEach(() => {
  сброситьОтклонения();
  applyCapabilityLevels([]);
});

const HOUR = 3600 * 1000;

describe('ceiling reads', () => {
  it.each([
    ['потолок("эмодзи на сервер")', потолок('эмодзи на сервер'), 50],
    ['… at "буст 3"', потолок('эмодзи на сервер', 'буст 3'), 150],
    ['потолокСамыйЩедрый("символов в сообщении")', потолокСамыйЩедрый('символов в сообщении'), 7000],
    ['a personal ceiling wins even when lower', мойПотолок('символов в сообщении', 'подписка', { 'символов в сообщении': 3000 }), 3000],
    ['a personal 0 is ignored', мойПотолок('символов в сообщении', 'подписка', { 'символов в сообщении': 0 }), 7000],
    ['a personal 2.5 is ignored', мойПотолок('символов в сообщении', 'подписка', { 'символов в сообщении': 2.5 }), 7000],
    ['a guild level for a person key reads the base level', мойПотолок('символов в сообщении', 'буст 2', undefined), 4000],
    ['a personal 1 000 000 MB reads as the form bound', мойПотолок('мегабайт на файл', 'все', { 'мегабайт на файл': 1_000_000 }), 100],
    ['the thread keys follow the thread record', потолок('активных веток на канал', 'буст 2'), THREAD_LIMITS.activePerChannel],
  ])('%s', (_, got, want) => expect(got).toBe(want));

  it.each([
    ['мегабайт на файл', undefined, { уровень: 'подписка', станет: 100 }],
    ['друзей', undefined, null],
    ['эмодзи на сервер', 'буст 1', { уровень: 'буст 2', станет: 100 }],
    ['эмодзи на сервер', 'буст 3', null],
  ])('путьВыше(%s, %s)', (key, level, want) => expect(путьВыше(key, level)).toEqual(want));

  it('ranks unknown levels below every known one', () => {
    expect([уровеньНеНиже('подписка', 'все'), уровеньНеНиже('все', 'подписка'), уровеньНеНиже('золото', 'все'), уровеньНеНиже('все', 'золото')]).toEqual([
      true,
      false,
      false,
      true,
    ]);
  });
});

describe('ceiling deviations', () => {
  const item = (ключ: string, уровень: string, значение: number) => ({ ключ, уровень, значение });
  it.each([
    ['an unknown key', item('луны', 'все', 5), 'нет такого потолка: «луны»'],
    [
      'a level off the ladder',
      item('эмодзи на сервер', 'подписка', 60),
      'нет такого уровня: «подписка». «эмодзи на сервер» — потолок СЕРВЕРА, его лестница: без буста → буст 1 → буст 2 → буст 3',
    ],
    ['a fraction', item('друзей', 'все', 1.5), 'значение должно быть целым и больше нуля, а не «1.5»'],
    ['the voice room', item('людей в голосовом канале', 'без буста', 40), '«людей в голосовом канале» панелью не правится: то же число стоит в deploy/livekit.yaml (room.max_participants). SFU держит его сам, и меньшее победит молча — менять только выкатом'],
    ['a lowering', item('друзей', 'все', 999), 'понижать нельзя: «друзей» на уровне «все» в коде 1000, а просят 999. Понижение отбирает у живых людей то, что у них уже есть'],
    ['past ten times', item('переписок на человека', 'подписка', 20001), 'слишком высоко: «переписок на человека» в коде 2000, потолок правки — 20000 (вдесятеро). Похоже на лишний ноль; надо больше — правь код'],
    ['past the pipe', item('мегабайт на файл', 'все', 101), 'слишком высоко: у «мегабайт на файл» предел правки 100 — выше не пропустит труба или экран'],
    ['at ten times', item('переписок на человека', 'подписка', 20000), null],
    ['at the pipe', item('мегабайт на файл', 'подписка', 100), null],
    ['not a record', null as never, 'нет такого потолка: «undefined»'],
  ])('one entry: %s', (_, entry, want) => expect(почемуНельзяОтклонение(entry)).toBe(want));

  it('refuses a raise of one boost level that leaves the levels above it lower, and passes it raised together', () => {
    const texts = почемуНельзяНабор([item('эмодзи на сервер', 'буст 1', 200)]);
    expect(texts).toEqual([
      '«эмодзи на сервер»: уровень «буст 2» получился ниже «буст 1» (100 < 200). Поднимать «буст 1» надо ВМЕСТЕ с «буст 2» — одним набором, а не по строке',
    ]);
    expect(почемуНельзяНабор(['буст 1', 'буст 2', 'буст 3'].map((level) => item('эмодзи на сервер', level, 200)))).toEqual([]);
  });

  it('refuses selling what is not for sale, and passes it raised on every level', () => {
    expect(почемуНельзяНабор([item('друзей', 'подписка', 2000)])).toEqual(['§18.6: «друзей» продавать нельзя вовсе, а получилось 1000 / 2000 по уровням']);
    expect(почемуНельзяНабор([item('друзей', 'все', 2000), item('друзей', 'подписка', 2000)])).toEqual([]);
  });

  it('keeps the deviations in force when a set is refused, and counts a change once', () => {
    const heard = vi.fn();
    const stop = subscribeCeilingPolicy(heard);
    const version = ceilingPolicyVersion();
    expect(применитьОтклонения([item('звуков на сервер', 'без буста', 10)])).toEqual([]);
    expect(применитьОтклонения([item('звуков на сервер', 'без буста', 12), item('луны', 'все', 1)])).toHaveLength(1);
    expect([потолок('звуков на сервер'), ceilingPolicyVersion() - version, heard.mock.calls.length]).toEqual([10, 1, 1]);
    expect(применитьОтклонения([item('звуков на сервер', 'без буста', 10), item('звуков на сервер', 'буст 1', 24)])).toEqual([]);
    expect(ceilingPolicyVersion() - version).toBe(1);
    expect(отклоненияПотолков()).toEqual([item('звуков на сервер', 'без буста', 10)]);
    stop();
  });

  it('lists nothing for a deviation equal to the code', () => {
    expect(применитьОтклонения([item('эмодзи на сервер', 'буст 1', 75)])).toEqual([]);
    expect(отклоненияПотолков()).toEqual([]);
  });

  it('judges lowerings against the live values, and code values below an entry', () => {
    const current = (key: string) => (key === 'друзей' ? 1500 : Number.NaN);
    expect(почемуНельзяПонизить([item('друзей', 'все', 1200), item('заблокированных', 'все', 1)], current)).toEqual([
      'понижать нельзя: «друзей» на уровне «все» сейчас действует 1500, а просят 1200. Понижение отбирает у живых людей то, что у них уже есть',
    ]);
    expect([нижеКода(item('друзей', 'все', 10)), нижеКода(item('друзей', 'все', 1000)), нижеКода(item('луны', 'все', 1))]).toEqual([1000, null, null]);
  });

  it.each([
    ['a guild key', 'эмодзи на сервер', 5, '«эмодзи на сервер» — потолок сервера, а не человека: его задаёт ступень сервера'],
    ['the frame set', 'рамок аватара в наборе', 30, '«рамок аватара в наборе» лично не правится: ключ считает размер набора рамок — он один на всех; право носить рамку живёт в frames'],
    ['past ten times', 'друзей', 10001, 'выше 10000 нельзя: у «друзей» это вдесятеро против самой щедрой ступени — похоже на лишний ноль'],
    ['past the pipe', 'вложений в сообщении', 21, 'выше 20 нельзя: у «вложений в сообщении» это предел трубы или экрана — больше не пропустит сама система'],
    ['below the ladder', 'друзей', 1, null],
  ])('a personal ceiling: %s', (_, key, value, want) => expect(почемуНельзяЛичное(key, value)).toBe(want));
});

describe('capabilities', () => {
  it('holds 23 features, and the ratchet holds in the code table', () => {
    expect(ВОЗМОЖНОСТИ).toHaveLength(23);
    expect(нарушенияХраповика()).toEqual([]);
    expect(нарушенияХраповика([{ ...ВОЗМОЖНОСТИ[7], уровень: 'подписка' }])).toEqual(['баннер и цвет профиля']);
  });

  it('applies the valid entries of a list with a bad one, and an empty list returns every level to the code', () => {
    const heard = vi.fn();
    const stop = subscribeCapabilityPolicy(heard);
    const errors = applyCapabilityLevels([
      { key: 'стиль ника', level: 'все' },
      { key: 'баннер и цвет профиля', level: 'подписка' },
      { key: 'стиль ника', level: 'подписка' },
      { key: 'луны', level: 'все' },
      { key: 'значок давности аккаунта', level: 'подписка' },
      'мусор',
    ]);
    expect(errors).toEqual([
      '«баннер и цвет профиля»: Уже выпущено бесплатно навсегда.',
      '«стиль ника»: повторяющийся ключ.',
      '«луны»: неизвестная возможность или уровень.',
      '«undefined»: неизвестная возможность или уровень.',
    ]);
    expect(capabilityLevelOverrides()).toEqual([{ key: 'стиль ника', level: 'все' }]);
    expect([возможностьДоступна('стиль ника', 'все'), freeCapabilityKeys().includes('стиль ника'), heard.mock.calls.length]).toEqual([true, true, 1]);
    const version = capabilityPolicyVersion();
    expect(applyCapabilityLevels([{ key: 'стиль ника', level: 'все' }])).toEqual([]);
    expect(capabilityPolicyVersion()).toBe(version);
    expect(applyCapabilityLevels([])).toEqual([]);
    expect([уровеньВозможности('стиль ника'), capabilityPolicyVersion()]).toEqual(['подписка', version + 1]);
    stop();
  });

  it.each([
    ['a feature not released, even at "подписка"', 'личный тег', 'подписка', false],
    ['a paid feature at "подписка"', 'рамка аватара', 'подписка', true],
    ['a paid feature at "все"', 'рамка аватара', 'все', false],
    ['a free feature at an unknown level', 'баннер и цвет профиля', 'золото', false],
    ['an unknown feature', 'луны', 'подписка', false],
  ])('возможностьДоступна: %s', (_, key, level, want) => expect(возможностьДоступна(key, level)).toBe(want));

  it('checks an editor changes against the live list', () => {
    expect(
      validateCapabilityChanges(
        [{ key: 'стиль ника', level: 'подписка' }, { key: 'личный тег', level: 'все' }, { key: 'луны', level: 'все' }, { key: 'стиль ника', level: 'подписка' }],
        [{ key: 'стиль ника', level: 'все' }],
      ),
    ).toEqual([
      '«стиль ника»: уже отданное бесплатно остаётся бесплатным навсегда.',
      '«личный тег»: Возможность ещё не выпущена. Уровень меняется вместе с реализацией её доступа.',
      'Неизвестная возможность или уровень.',
      '«стиль ника»: повторяющийся ключ.',
      '«стиль ника»: уже отданное бесплатно остаётся бесплатным навсегда.',
    ]);
  });
});

describe('the person level and plurals', () => {
  const now = Date.parse('2026-12-17T12:00:00Z');
  const ago = (hours: number) => new Date(now - hours * HOUR).toISOString();
  it.each([
    ['ended 71 h ago', 'подписка', ago(71), 'подписка'],
    ['ended 73 h ago', 'подписка', ago(73), 'все'],
    ['without an end', 'подписка', null, 'подписка'],
    ['with a bad end', 'подписка', 'вчера', 'все'],
    ['another level', 'золото', null, 'все'],
  ])('a subscription %s', (_, level, until, want) => expect(уровеньСЛьготой(level, until, now)).toBe(want));
  it('counts the grace as 72 hours', () => expect(ЛЬГОТА_МС).toBe(72 * HOUR));

  it.each([
    [21, 'участник'],
    [11, 'участников'],
    [3, 'участника'],
    [-5, 'участников'],
  ])('склонение(%i)', (n, want) => expect(склонение(n, ['участник', 'участника', 'участников'])).toBe(want));
});
