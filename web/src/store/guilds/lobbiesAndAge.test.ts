// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { закрытВозрастом, keepAgeAcceptances, задатьВозрастВезде } from '../chat/ageGate';
import { принятьВозраст, уйтиОтВозрастного } from './ageGateChoices';
import { flushLocalWrites } from '../core/localWrites';
import { закрытьПрихожую, открытьПрихожую, прихожаяЗапрещена, причинаПрихожейИз, keepLobbies } from '../view/lobbies';
import { setupRestStub } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';

setupRestStub();

const saved = (key: string) => JSON.parse(localStorage.getItem(key) ?? 'null');
let stop: (() => void) | null = null;

beforeEach(() => localStorage.clear());
afterEach(() => {
  stop?.();
  stop = null;
});

describe('voice lobbies', () => {
  it('are saved as channel ids only and come back without their reason', () => {
    stop = keepLobbies();
    setApp({ причинаКонцаЗвонка: 'связь' });
    открытьПрихожую('g1', 'v1', 'связь');
    открытьПрихожую('g2', 'v2');
    expect(app().причинаКонцаЗвонка).toBeNull();
    flushLocalWrites();
    expect(saved('quoval_voice_lobbies')).toEqual({ g1: 'v1', g2: 'v2' });
    закрытьПрихожую('g2');
    flushLocalWrites();
    expect(saved('quoval_voice_lobbies')).toEqual({ g1: 'v1' });
    stop();
    localStorage.setItem('quoval_voice_lobbies', JSON.stringify({ g1: 'v1', g3: 7, 'g 4': 'v4' }));
    stop = keepLobbies();
    expect(app().прихожие).toEqual({ g1: { channelId: 'v1', причина: null } });
  });

  it.each([
    ['switched', 'другое-устройство', false],
    ['closed', 'канал-удалён', true],
    ['banned', 'нет-сервера', true],
    ['lost', 'связь', false],
    ['constructor', null, false],
  ])('the kick reason %s reads %s', (reason, lobby, closes) => {
    expect(причинаПрихожейИз(reason)).toBe(lobby);
    expect(прихожаяЗапрещена(lobby)).toBe(closes);
  });
});

describe('the age gate', () => {
  it('keeps the last 500 accepted channels of at most 64 characters', () => {
    localStorage.setItem('quoval_age_ok', JSON.stringify(Array.from({ length: 600 }, (_, n) => `c${n}`)));
    stop = keepAgeAcceptances();
    expect(Object.keys(app().возрастПринят)).toHaveLength(500);
    expect(app().возрастПринят.c99).toBeUndefined();
    принятьВозраст('новый');
    принятьВозраст('x'.repeat(65));
    flushLocalWrites();
    const list = saved('quoval_age_ok') as string[];
    expect(list).toHaveLength(500);
    expect(list[0]).toBe('c101');
    expect(list.at(-1)).toBe('новый');
    задатьВозрастВезде(true);
    flushLocalWrites();
    expect(saved('quoval_age_all')).toBe(true);
  });

  it('"Назад" leaves for the first readable channel that needs no confirmation', () => {
    stop = keepAgeAcceptances();
    const channel = (id: string, nsfw: boolean) => ({ id, name: id, type: 'text', categoryId: null, topic: null, position: 0, nsfw });
    setApp({ view: 'guild', currentGuildId: 'g1', currentChannelId: 'adult', guild: { id: 'g1', channels: [channel('adult', true), channel('plain', false)], channelPerms: {} } as never });
    expect(закрытВозрастом(app(), 'adult')).toBe(true);
    expect(закрытВозрастом(app(), 'plain')).toBe(false);
    уйтиОтВозрастного();
    expect(app().currentChannelId).toBe('plain');
    принятьВозраст('adult');
    expect(закрытВозрастом(app(), 'adult')).toBe(false);
  });
});
