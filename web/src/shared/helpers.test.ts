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
import {
  BackoffGate,
  firstCodePoints,
  isReservedWebhookName,
  notificationAuthor,
  relativeTime,
  utf8Prefix,
  склонение,
  внешнееИмя,
  безСсылкиПриглашения,
} from './text';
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
    expect(ladder[0]).toMatch(/^«реакций на сообщение»: уровень «буст 1» получился ниже «без буста» \(24 < 25\)/);
    expect(применитьОтклонения([{ ключ: 'ролей на сервер', уровень: 'без буста', значение: 10 }])[0]).toMatch(/^понижать нельзя/);
    expect(применитьОтклонения([{ ключ: 'людей в голосовом канале', уровень: 'без буста', значение: 40 }])[0]).toMatch(/панелью не правится/);
    expect(применитьОтклонения([{ ключ: 'ролей на сервер', уровень: 'без буста', значение: 50 }])).toEqual([]);
    expect(ceilingPolicyVersion()).toBe(version);
    expect(применитьОтклонения([{ ключ: 'звуков на сервер', уровень: 'без буста', значение: 10 }])).toEqual([]);
    expect(потолок('звуков на сервер')).toBe(10);
    expect(ceilingPolicyVersion()).toBe(version + 1);
    сброситьОтклонения();
    expect(потолок('звуков на сервер')).toBe(8);
  });

  it('parses client capabilities', () => {
    expect([...parseClientCapabilities('threads,Bad, share-viewers,x')]).toEqual(['threads', 'share-viewers', 'x']);
  });
});

describe('text and names', () => {
  it.each([
    [1, 'участник'], [21, 'участник'], [101, 'участник'], [1.7, 'участник'], [11, 'участников'], [111, 'участников'], [112, 'участников'],
    [2, 'участника'], [3, 'участника'], [4, 'участника'], [22, 'участника'], [12, 'участников'], [14, 'участников'],
    [5, 'участников'], [0, 'участников'], [20, 'участников'], [1000, 'участников'],
    [-1, 'участников'], [-21, 'участников'], [-5, 'участников'], [NaN, 'участников'], [Infinity, 'участников'],
  ])('склонение of %d takes %s', (n, form) => {
    expect(склонение(n, ['участник', 'участника', 'участников'])).toBe(form);
  });

  it.each([
    ['abc', 2, 'ab'],
    ['яя', 3, 'я'], // the second letter would be cut in half
    ['a😀b', 4, 'a'],
    ['a😀b', 5, 'a😀'],
    ['\uD800x', 3, '\uD800'], // a lone surrogate goes as three bytes
    ['short', 55, 'short'],
    ['ab', 0, ''],
  ])('the UTF-8 start of %j within %d bytes is %j', (text, max, start) => {
    expect(utf8Prefix(text, max)).toBe(start);
  });

  it('a cut by code points keeps surrogate pairs whole', () => {
    expect(firstCodePoints('😀😀😀', 2)).toBe('😀😀');
    expect(firstCodePoints('ab', 5)).toBe('ab');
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

describe('vocabularies', () => {
  it.each([
    [14, 'atRisk', 1],
    [0, 'ok', 2],
    [1, 'ok', 1],
    [2, 'limited', 3],
    [15, 'suspended', null],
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
