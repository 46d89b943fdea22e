// @vitest-environment jsdom
// Every registered frame type meets hostile and malformed bodies: no handler may throw or touch the
// shared prototype, whatever a frame carries, and a body its schema refuses reaches no handler.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadWireValidation } from '../../shared/wireValidation';
import { useSession } from '../../services/session/useSession';
import { dispatchFrame, frameSchemaOf, registeredFrameTypes } from '../core/frames';
import { initialAppState, useApp } from '../core/useApp';
import { Feed } from '../chat/messageFeed';
import { setupRestStub } from '../core/restStubForTests';
import { installFrameHandlers, onEvent } from './frames';

installFrameHandlers();

setupRestStub();

const HOSTILE = ['__proto__', 'constructor', 'toString', 'hasOwnProperty', 'prototype', 'valueOf'];
const ID_KEYS = ['id', 'channelId', 'guildId', 'messageId', 'userId', 'targetId', 'parentId', 'threadId', 'from', 'dmId', 'callId', 'ch', 'kind', 'emoji', 'type'];
const LIST_KEYS = ['ids', 'channelIds', 'items', 'users', 'mine', 'order', 'changes', 'roles', 'added', 'removed', 'states', 'viewers', 'pins', 'reactions', 'threads', 'pinIds'];

// A small fixed generator, so a failure can be repeated.
function generator(seed: number) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

function bodies(): unknown[] {
  const next = generator(7);
  const pick = <T,>(list: readonly T[]): T => list[Math.floor(next() * list.length)];
  const hostileRecord = (key: string) => JSON.parse(`{"${key}": {"polluted": true}, "x": 1}`) as unknown;
  const out: unknown[] = [null, 1, 'x', [], ...HOSTILE, HOSTILE, HOSTILE.map(hostileRecord), JSON.parse('{"__proto__": {"polluted": true}}')];
  for (const word of HOSTILE) {
    // Once with every id hostile, once inside a guild and channel the page holds.
    for (const context of [{}, { guildId: 'g1', parentId: 'c1' }]) {
      const body: Record<string, unknown> = {};
      for (const key of ID_KEYS) body[key] = word;
      const entry = { id: word, channelId: word, userId: word, permissions: 0, ключ: word, уровень: word, значение: 1 };
      const ceiling = { ключ: word, уровень: 'все', значение: 1 };
      for (const key of LIST_KEYS) body[key] = [word, entry];
      body.message = { id: word, channelId: word, authorId: word, authorName: word, content: word, createdAt: '2026-01-01T00:00:00.000Z' };
      body.thread = { id: word, guildId: word, parentId: word };
      body.poll = hostileRecord(word);
      body.permissions = 0;
      body.user = { id: word, name: word };
      Object.assign(body, context);
      out.push(body, [entry], [ceiling], JSON.parse(JSON.stringify(body)));
    }
  }
  const shapes: unknown[] = [null, true, 0, -1, 1e308, '', 'x', [], [null], {}, { a: 1 }, ...HOSTILE];
  for (let round = 0; round < 12; round += 1) {
    const body: Record<string, unknown> = {};
    for (const key of [...ID_KEYS, ...LIST_KEYS, 'message', 'poll', 'at', 'until', 'level', 'reason', 'name', 'rev', 'jrev']) if (next() < 0.6) body[key] = pick(shapes);
    out.push(body);
  }
  return out;
}

let bundle: Record<string, { safeParse(value: unknown): { success: boolean } }>;

beforeAll(async () => {
  bundle = (await loadWireValidation()) as unknown as typeof bundle;
});

beforeEach(() => {
  // Refused ceilings are reported on the console; here they are expected.
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online' } });
  const guild = { id: 'g1', name: 'Сервер', icon: null, ownerId: 'o', channels: [{ id: 'c1', type: 'text', name: 'общий' }], categories: [], roles: [], members: [], channelPerms: {} };
  useApp.setState({
    ...initialAppState(),
    messages: { c1: Feed.empty },
    channelGuild: { c1: 'g1' },
    guilds: [{ id: 'g1', name: 'Сервер', icon: null, ownerId: 'o' }],
    guild: guild as never,
    currentGuildId: 'g1',
    currentChannelId: 'c1',
    view: 'guild',
  });
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('every frame type', () => {
  const types = registeredFrameTypes();

  it('is walked: the registry holds the domains’ frames', () => {
    expect(types).toEqual(expect.arrayContaining(['msg:delete', 'poll:update', 'channel:perms', 'ceilings:update', 'thread:']));
  });

  it.each(types.map((type) => [type.endsWith(':') ? `${type}delete` : type]))('%s takes hostile and malformed bodies without throwing', (type) => {
    const prototypeKeys = Object.getOwnPropertyNames(Object.prototype).sort();
    const failures: string[] = [];
    for (const d of bodies()) {
      try {
        onEvent({ t: type, d });
      } catch (error) {
        failures.push(`${JSON.stringify(d)?.slice(0, 80)}: ${String(error)} ${(error as Error).stack?.split('\n')[1]?.trim() ?? ''}`);
      }
    }
    expect(failures).toEqual([]);
    expect(Object.getOwnPropertyNames(Object.prototype).sort()).toEqual(prototypeKeys);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it.each(types.map((type) => [type.endsWith(':') ? `${type}delete` : type]))('%s reaches its handler only with a body its schema passes', (type) => {
    const schema = bundle[frameSchemaOf(type) ?? ''];
    expect(schema?.safeParse).toBeTypeOf('function');
    const family = types.some((prefix) => prefix.endsWith(':') && type.startsWith(prefix));
    const wrong: string[] = [];
    for (const d of bodies()) {
      const passes = schema.safeParse(family ? { t: type, d } : d).success;
      if (dispatchFrame({ t: type, d }) !== passes) wrong.push(JSON.stringify(d)?.slice(0, 80) ?? String(d));
    }
    expect(wrong).toEqual([]);
  });
});
