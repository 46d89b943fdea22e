import { describe, expect, it } from 'vitest';
import {
  parseClientCapabilities,
  применитьОтклонения,
  мойПотолок,
  пределФормы,
  потолок,
  ceilingPolicyVersion,
  сброситьОтклонения,
} from './ceilings';
import { BackoffGate, isReservedWebhookName, notificationAuthor, relativeTime, склонение, строкаПревью, внешнееИмя, безСсылкиПриглашения } from './text';
import { видВложения } from './attachments';
import {
  compareReactionRevision,
  encodeImageTransform,
  groupOperationId,
  parseImageTransform,
  волнаИзСтроки,
  времяМедиа,
  разобратьПутьКанала,
  путьВетки,
  упоминанияЗвонкаДля,
} from './messages';
import { разобрать, словаБезРазметки, стилиИсходника, участки, СТИЛЬ } from './markup';
import { combineGuildRail, detachRailGuild, normalizeGuildRail, reorderGuildRail, type GuildRail } from './guildRail';
import { guildEventRecurrenceSchema, местноеВМгновение, местныеЧасти, подписьПовтора, следующееВхождение } from './eventSchedule';
import { restrictionsFor, standingFor, доСледующей } from './vocabularies';
import { parseVorlaLink, vorlaArtOpacity, vorlaToneFromPixels, vorlaTarget } from './musicCards';
import { canStartDm, visibleCustomStatus, званияИзПоля, setNicknameBody } from './wire/people';
import { inviteCodeOrVanity, vanityRefusal } from './wire/guilds';
import { applyShareViewerChanges, legOf, voiceRegionSignalingUrl } from './wire/voice';

describe('ceilings', () => {
  it('bounds the schemas by the most generous level', () => {
    expect([пределФормы('символов в сообщении'), пределФормы('вложений в сообщении'), пределФормы('вариантов в опросе')]).toEqual([8000, 20, 100]);
  });

  it.each([
    [{ 'символов в сообщении': 6000 }, 6000],
    [{ 'символов в сообщении': 0 }, 4000],
    [{ 'символов в сообщении': 1.5 }, 4000],
  ])('a personal ceiling %o reads %i', (personal, value) => {
    expect(мойПотолок('символов в сообщении', 'все', personal)).toBe(value);
  });

  it('refuses a correction as a whole: a level below the one before, a lowering, the voice room limit', () => {
    const version = ceilingPolicyVersion();
    const ladder = применитьОтклонения([{ ключ: 'реакций на сообщение', уровень: 'без буста', значение: 25 }]);
    expect(ladder[0]).toMatch(/^«реакций на сообщение»: уровень «буст 1» получился ниже «без буста» \(20 < 25\)/);
    expect(применитьОтклонения([{ ключ: 'ролей на сервер', уровень: 'без буста', значение: 10 }])[0]).toMatch(/^понижать нельзя/);
    expect(применитьОтклонения([{ ключ: 'людей в голосовом канале', уровень: 'без буста', значение: 40 }])[0]).toMatch(/панелью не правится/);
    expect(применитьОтклонения([{ ключ: 'ролей на сервер', уровень: 'без буста', значение: 50 }])).toEqual([]);
    expect(ceilingPolicyVersion()).toBe(version);
    expect(применитьОтклонения([{ ключ: 'ролей на сервер', уровень: 'без буста', значение: 60 }])).toEqual([]);
    expect(потолок('ролей на сервер')).toBe(60);
    expect(ceilingPolicyVersion()).toBe(version + 1);
    сброситьОтклонения();
    expect(потолок('ролей на сервер')).toBe(50);
  });

  it('parses client capabilities', () => {
    expect([...parseClientCapabilities('threads,Bad, share-viewers,x')]).toEqual(['threads', 'share-viewers', 'x']);
  });
});

describe('text and names', () => {
  it.each([
    [11, 'many'],
    [21, 'one'],
    [112, 'many'],
    [1.7, 'one'],
    [3, 'few'],
  ])('склонение of %d', (n, form) => {
    expect(склонение(n, ['one', 'few', 'many'])).toBe(form);
  });

  it('a name made of fillers and check marks is "Без имени"', () => {
    expect(внешнееИмя('\u3164\u2714\uFE0F\u115F')).toBe('Без имени');
  });

  it('relative times', () => {
    const now = Date.UTC(2026, 5, 1);
    expect(relativeTime.relative(now - 59_999, now)).toBe('только что');
    expect(relativeTime.relative(now - 61 * 60_000, now)).toBe('1 ч назад');
    expect(relativeTime.relative('nonsense', now)).toBe('неизвестно когда');
  });

  it('previews substitute names and shorten links and long texts', () => {
    expect(строкаПревью('привет <@76561198000000009>')).toBe('привет @человек');
    expect(строкаПревью('см https://www.example.com/a/b/c')).toBe('см 🔗 example.com/a…');
    expect(строкаПревью('**жирный** и ||тайна||')).toBe('жирный и спойлер');
    const long = строкаПревью('я'.repeat(301));
    expect(Array.from(long)).toHaveLength(300);
    expect(long.endsWith('…')).toBe(true);
  });

  it('webhooks that name the product are "Капитан Хук"', () => {
    expect(isReservedWebhookName('Quorin бот')).toBe(true);
    expect(notificationAuthor('QUOVAL', true)).toBe('Вебхук · Капитан Хук');
  });

  it('removes an invite link and the blank it leaves', () => {
    expect(безСсылкиПриглашения('заходи https://quoval.ru/invite/AbCd1234 сюда\nhttps://quoval.ru/invite/AbCd1234', 'AbCd1234')).toBe('заходи сюда');
  });

  it('the back-off gate stays silent 4 s after three failures and 30 s after six', () => {
    let now = 0;
    const gate = new BackoffGate(250, () => now);
    for (let n = 0; n < 3; n += 1) gate.отказ();
    expect(gate.ждать()).toBe(4000);
    for (let n = 0; n < 3; n += 1) gate.отказ();
    expect(gate.ждать()).toBe(30_000);
    now = 30_000;
    expect(gate.можно()).toBe(true);
  });
});

describe('messages and attachments', () => {
  it.each([
    [{ url: `/uploads/${'a'.repeat(32)}.f.MP4` }, 'video'],
    [{ url: '/x/picture.png', kind: 'file' as const }, 'file'],
    [{ url: '/x/picture', mime: 'IMAGE/PNG' }, 'image'],
    [{ url: '/x/picture', mime: 'image/png', kind: 'file' as const }, 'file'],
    [{ url: `/uploads/${'a'.repeat(32)}.f.mp3` }, 'audio'],
  ])('the kind of %o is %s', (attachment, kind) => {
    expect(видВложения(attachment)).toBe(kind);
  });

  it('media times', () => {
    expect(времяМедиа(3725)).toBe('1:02:05');
    expect(времяМедиа(65)).toBe('1:05');
    expect(времяМедиа(-1)).toBe('0:00');
  });

  it('waveforms over 344 characters or 256 bytes are refused', () => {
    expect(волнаИзСтроки('A'.repeat(345))).toBeNull();
    expect(волнаИзСтроки(btoa('x'.repeat(258)))).toBeNull();
    expect(волнаИзСтроки(btoa('xyz'))).toEqual(new Uint8Array([120, 121, 122]));
  });

  it('reaction revisions compare as numbers', () => {
    expect(compareReactionRevision('0010', 9)).toBe(1);
    expect(compareReactionRevision('7', '07')).toBe(0);
  });

  it('page addresses', () => {
    expect(разобратьПутьКанала('/channels/@me/d1?thread=t1')).toBeNull();
    expect(разобратьПутьКанала('/channels/g1/c1/m1/?thread=t1')).toEqual({ guildId: 'g1', channelId: 'c1', messageId: 'm1', threadId: 't1' });
    expect(разобратьПутьКанала(путьВетки('g', 'c', 't'))).toMatchObject({ threadId: 't' });
  });

  it('group operation ids need a 13-digit time', () => {
    expect(groupOperationId(1_700_000_000_000, '3F2504E0-4F89-41D3-9A0C-0305E82C3301')).toBe('1700000000000.3f2504e04f8941d39a0c0305e82c3301');
    expect(() => groupOperationId(170_000_000_000, '3f2504e0-4f89-41d3-9a0c-0305e82c3301')).toThrow('invalid group operation identity');
  });

  it('picture crops round-trip in millionths', () => {
    expect(parseImageTransform('v1,0,0,1000000,500000,1')).toEqual({ x: 0, y: 0, w: 1, h: 0.5, turns: 1 });
    expect(parseImageTransform('v1,01,0,1,1,0')).toBeNull();
    expect(encodeImageTransform({ x: 0.25, y: 0.25, w: 0.5, h: 0.5, turns: 0 })).toBe('v1,250000,250000,500000,500000,0');
  });

  it('call mentions keep only the reader', () => {
    const message = { authorId: 'a', kind: 'call:missed', mentions: ['me', 'other'] };
    expect(упоминанияЗвонкаДля(message, 'me').mentions).toEqual(['me']);
    expect(упоминанияЗвонкаДля(message, 'third')).not.toHaveProperty('mentions');
  });
});

describe('markup', () => {
  const kinds = (text: string) => разобрать(text).map((node) => node.т);

  it.each([
    ['**a*', ['текст', 'курсив']],
    ['*a**b**c*', ['курсив']],
    ['snake_case_word', ['текст']],
    ['_a_b', ['текст']],
    ['``a`b``', ['код']],
    ['~~a~~_', ['текст']],
    ['~~a~~', ['зачёркнутый']],
    ['\\*a*', ['экран', 'текст']],
    ['https://x.ru/a_b_c*d*', ['текст']],
    ['a * b *', ['текст']],
  ])('%s parses as %o', (text, expected) => {
    expect(kinds(text)).toEqual(expected);
  });

  it('an italic holding a bold', () => {
    expect(разобрать('*a**b**c*')[0].дети?.map((node) => node.т)).toEqual(['текст', 'жирный', 'текст']);
  });

  it('code blocks drop a language line unless the rest is blank', () => {
    const text = '```js\ncode\n```';
    const [block] = разобрать(text);
    expect(text.slice(...block.тело!)).toBe('code');
    const only = '```js\n```';
    expect(only.slice(...разобрать(only)[0].тело!)).toBe('js');
  });

  it('stops nesting at five levels: a sixth span stays text', () => {
    const chain: string[] = [];
    let nodes = разобрать('**__~~*||_a_||*~~__**');
    while (nodes.length === 1 && nodes[0].дети) {
      chain.push(nodes[0].т);
      nodes = nodes[0].дети;
    }
    expect(chain).toEqual(['жирный', 'подчёркнутый', 'зачёркнутый', 'курсив', 'спойлер']);
    expect(nodes).toEqual([{ т: 'текст', от: 9, до: 12 }]);
  });

  it('quote sections skip fenced code; styles mark markers', () => {
    expect(участки('```\n> not\n```').length).toBe(1);
    const sections = участки('> q\nplain');
    expect(sections.map((section) => [section.цитата, section.текст])).toEqual([
      [true, 'q'],
      [false, 'plain'],
    ]);
    const styles = стилиИсходника('> **b**');
    expect(styles[0]).toBe(СТИЛЬ.ЗНАК);
    expect(styles[4]).toBe(СТИЛЬ.ЦИТАТА | СТИЛЬ.BOLD);
    expect(словаБезРазметки('> **жирный**\n`код`')).toBe('жирный\nкод');
  });
});

describe('guild rail', () => {
  const rail: GuildRail = [
    { kind: 'guild', id: 'a' },
    { kind: 'guild', id: 'b' },
    { kind: 'folder', id: 'f', name: 'Игры', color: null, collapsed: false, guildIds: ['c'] },
  ];

  it('combining A onto B makes a collapsed folder in B\'s place holding B then A', () => {
    expect(combineGuildRail(rail, 'guild:a', 'guild:b', 'n')).toEqual([
      { kind: 'folder', id: 'n', name: 'Папка серверов', color: null, collapsed: true, guildIds: ['b', 'a'] },
      rail[2],
    ]);
  });

  it('detaching the only server of a folder puts it where the folder was', () => {
    expect(detachRailGuild(rail, 'c')).toEqual([rail[0], rail[1], { kind: 'guild', id: 'c' }]);
  });

  it('dragging a server onto one inside a folder moves it into that folder', () => {
    expect(reorderGuildRail(rail, 'guild:a', 'guild:c', 'before')).toEqual([rail[1], { ...rail[2], guildIds: ['a', 'c'] }]);
  });

  it('normalising keeps the first occurrence and drops emptied folders', () => {
    expect(normalizeGuildRail([...rail, { kind: 'guild', id: 'a' }], ['a', 'b', 'd'])).toEqual([rail[0], rail[1], { kind: 'guild', id: 'd' }]);
  });

  it('a full folder refuses with its words', () => {
    const full: GuildRail = [{ kind: 'folder', id: 'f', name: 'П', color: null, collapsed: false, guildIds: Array.from({ length: 100 }, (_, i) => `g${i}`) }, { kind: 'guild', id: 'x' }];
    expect(() => combineGuildRail(full, 'guild:x', 'folder:f', 'n')).toThrow('В папке может быть не больше 100 серверов.');
  });
});

describe('guild event schedule', () => {
  const rule = (value: unknown) => guildEventRecurrenceSchema.parse(value);

  it('a yearly 29 February rule next lands in 2028', () => {
    const next = следующееВхождение(rule({ frequency: 'yearly', month: 2, day: 29, until: null }), '2024-02-29T12:00:00Z', 'UTC', Date.UTC(2024, 2, 1));
    expect(new Date(next!).toISOString()).toBe('2028-02-29T12:00:00.000Z');
  });

  it('a fortnightly rule skips the weeks between', () => {
    const next = следующееВхождение(rule({ frequency: 'weekly', weekday: 'MO', interval: 2, until: null }), '2026-06-01T10:00:00Z', 'UTC', Date.UTC(2026, 5, 5));
    expect(new Date(next!).toISOString()).toBe('2026-06-15T10:00:00.000Z');
  });

  it('until on an occurrence day includes it; a day earlier excludes it', () => {
    const start = '2026-06-01T10:00:00Z';
    expect(следующееВхождение(rule({ frequency: 'weekly', weekday: 'MO', interval: 1, until: '2026-06-08' }), start, 'UTC', Date.UTC(2026, 5, 2))).toBe(Date.UTC(2026, 5, 8, 10));
    expect(следующееВхождение(rule({ frequency: 'weekly', weekday: 'MO', interval: 1, until: '2026-06-07' }), start, 'UTC', Date.UTC(2026, 5, 2))).toBeNull();
  });

  it('skipped and repeated wall times pick the later and the earlier instant', () => {
    const spring = местноеВМгновение({ year: 2026, month: 3, day: 29, hour: 2, minute: 30 }, 'Europe/Berlin');
    expect(местныеЧасти(spring, 'Europe/Berlin')).toMatchObject({ hour: 3, minute: 30 });
    const autumn = местноеВМгновение({ year: 2026, month: 10, day: 25, hour: 2, minute: 30 }, 'Europe/Berlin');
    expect(new Date(autumn).toISOString()).toBe('2026-10-25T00:30:00.000Z');
  });

  it.each([
    [{ frequency: 'yearly', month: 4, day: 31, until: null }, 'Такой даты нет в календаре.'],
    [{ frequency: 'daily', weekdays: ['MO', 'WE'], until: null }, 'Выберите один из поддерживаемых наборов дней.'],
  ])('refuses %o', (value, words) => {
    const result = guildEventRecurrenceSchema.safeParse(value);
    expect(result.error?.issues.map((issue) => issue.message)).toContain(words);
  });

  it.each([
    [null, 'Не повторяется'],
    [{ frequency: 'weekly', weekday: 'WE', interval: 2, until: null }, 'Каждую вторую среду'],
    [{ frequency: 'monthly', weekday: 'SU', ordinal: 3, until: null }, 'Ежемесячно в третье воскресенье'],
    [{ frequency: 'yearly', month: 3, day: 8, until: null }, 'Ежегодно 8 марта'],
    [{ frequency: 'daily', weekdays: ['SA', 'SU'], until: null }, 'По выходным (суббота и воскресенье)'],
  ])('labels %o', (value, label) => {
    expect(подписьПовтора(value === null ? null : rule(value))).toBe(label);
  });
});

describe('vocabularies', () => {
  it.each([
    [14, 'atRisk', 1],
    [0, 'ok', 2],
    [20, 'suspended', null],
  ])('%i points give %s with %o to go', (points, level, rest) => {
    expect(standingFor(points)).toBe(level);
    expect(доСледующей(points)).toBe(rest);
  });

  it('very limited keeps the restrictions below it', () => {
    expect([...restrictionsFor('veryLimited')]).toEqual(['dmStrangers', 'createGuild', 'invite', 'changeIdentity', 'screenShare', 'camera']);
  });
});

describe('music cards', () => {
  it.each([
    ['https://vorla.ru/track/abcdefghijk/', null],
    ['https://vorla.ru/track/abcdefghijk?x=1', null],
    ['vorla://track/abcdefghijk', { kind: 'track', id: 'abcdefghijk' }],
    ['https://vorla.ru/track/abcdefghijk', { kind: 'track', id: 'abcdefghijk' }],
  ])('%s', (link, target) => {
    expect(parseVorlaLink(link)).toEqual(target);
  });

  it('an artist id needs UC and 22 characters', () => {
    expect(vorlaTarget('artist', `UC${'a'.repeat(21)}`)).toBeNull();
    expect(vorlaTarget('artist', `UC${'a'.repeat(22)}`)).not.toBeNull();
  });

  it('tones from pixels', () => {
    expect(vorlaToneFromPixels(new Uint8Array(4 * 4 * 4), 4)).toBeNull();
    const grey = new Uint8Array(4 * 4 * 4).map((_, i) => (i % 4 === 3 ? 255 : 128));
    expect(vorlaToneFromPixels(grey, 4)).toMatchObject({ s: 0, l: 50 });
    expect(vorlaArtOpacity({ h: 0, s: 50, l: 50 })).toBe(0.3);
  });
});

describe('people, servers and voice records', () => {
  it('badges sort authenticity first and keep three', () => {
    expect(званияИзПоля('подписчик,команда,свой,подтверждён')).toEqual(['подтверждён', 'команда', 'подписчик']);
  });

  it('custom status visibility', () => {
    expect(visibleCustomStatus({ text: '   ' }, 0)).toBeNull();
    expect(visibleCustomStatus({ text: 'тут', until: 5 }, 5)).toBeNull();
  });

  it('who may start a direct conversation', () => {
    const stranger = { isSelf: false, isFriend: false, setting: 'everyone', закрытые: ['A', 'B'] };
    expect(canStartDm({ ...stranger, общие: ['A'] })).toBe(false);
    expect(canStartDm({ ...stranger, общие: ['A', 'C'] })).toBe(true);
  });

  it('a blank nickname is none', () => {
    expect(setNicknameBody.parse({ nickname: '   ' })).toEqual({ nickname: null });
  });

  it('vanities and invite codes', () => {
    expect(vanityRefusal('quoval-fans')).toBe('vanity-reserved');
    expect(vanityRefusal('a--b')).toBe('vanity-format');
    expect(vanityRefusal('ab')).toBe('vanity-format');
    expect(inviteCodeOrVanity(' AbCd1234 ')).toBe('AbCd1234');
    expect(inviteCodeOrVanity('My-Club')).toBe('my-club');
  });

  it('voice identities, signalling addresses and viewer changes', () => {
    expect(legOf('x~a')).toEqual({ base: 'x', leg: 'audio' });
    expect(legOf('~a')).toEqual({ base: '~a', leg: 'page' });
    expect(voiceRegionSignalingUrl('msk', 'wss://media-msk-1.quoval.ru:8443/')).toBeNull();
    expect(voiceRegionSignalingUrl('msk', 'wss://media-msk-1.quoval.ru/?a=1')).toBeNull();
    expect(voiceRegionSignalingUrl('msk', 'wss://media-msk-1.quoval.ru/')).toBe('wss://media-msk-1.quoval.ru');
    expect(applyShareViewerChanges({}, [{ sharer: 'a', gen: 'g', viewers: [] }, { sharer: 'a', gen: 'g', viewers: [] }], false)).toBeNull();
    expect(applyShareViewerChanges({ a: { gen: 'g', viewers: ['x'] } }, [{ sharer: 'a', gen: 'g', add: ['b'], del: ['x'] }], false)).toEqual({ a: { gen: 'g', viewers: ['b'] } });
  });
});

describe('uuid', () => {
  it('builds a version-4 id where the engine lacks randomUUID', async () => {
    const { newUuid } = await import('./uuid');
    const original = globalThis.crypto.randomUUID;
    Object.defineProperty(globalThis.crypto, 'randomUUID', { value: undefined, configurable: true });
    try {
      expect(newUuid()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    } finally {
      Object.defineProperty(globalThis.crypto, 'randomUUID', { value: original, configurable: true });
    }
  });
});
