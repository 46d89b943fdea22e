import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import { Feed } from '../../store/chat/messageFeed';
import { ME, setupFrameStore } from '../../store/core/mediaStubForTests';
import { useApp } from '../../store/core/useApp';
import { watchAnnouncements } from './announcementWatch';
import { SpokenAnnouncements } from './SpokenAnnouncements';
import { spokenMessage, spokenNotice } from './spokenWords';

const VERA = '76561198000000003';
const message = (id: string, channelId: string, content = `текст ${id}`, authorId = VERA) =>
  ({ id, channelId, authorId, authorName: 'Вера', content, createdAt: '2026-12-16T10:00:00.000Z', attachments: [], reactions: [], replyTo: null }) as store.Message;
const channel = (id: string, name: string) => ({ id, guildId: 'g1', type: 'text', name, position: 0, topic: null });
const guild = { id: 'g1', name: 'Клуб', icon: null, ownerId: VERA, categories: [], channels: [channel('c00001', 'общий'), channel('c00002', 'новости')], members: [{ steamId64: VERA, name: 'Вера', avatar: null, nickname: 'Верочка' }] };
const feedOf = (channelId: string, ...messages: store.Message[]) => useApp.setState((state) => ({ messages: { ...state.messages, [channelId]: Feed.of(messages) } }));
const arrive = (channelId: string, next: store.Message) => useApp.setState((state) => ({ messages: { ...state.messages, [channelId]: (state.messages[channelId] ?? Feed.empty).push(next) } }));
const notice = (id: string, title: string, personal = false) => ({ id, kind: 'announce', title, body: '', personal });

describe('spoken words', () => {
  it.each([
    ['plain text', { authorName: 'Вера', content: 'Привет всем' }, 'Вера: Привет всем'],
    ['markup and spoilers taken out', { authorName: 'Вера', content: '**Важно**: `сбор` в ||девять||' }, 'Вера: Важно: сбор в спойлер'],
    ['no text', { authorName: 'Вера', content: '' }, 'Вера: вложение'],
    ['no author name', { authorName: '  ', content: 'кто здесь' }, 'Кто-то: кто здесь'],
    ['201 characters', { authorName: 'Вера', content: 'ё'.repeat(201) }, `Вера: ${'ё'.repeat(200)}…`],
    ['exactly 200 characters', { authorName: 'Вера', content: 'ё'.repeat(200) }, `Вера: ${'ё'.repeat(200)}`],
  ])('a message with %s', (_case, said, text) => {
    expect(spokenMessage(said)).toBe(text);
  });

  it.each([
    [notice('n1', 'Плановые работы'), 'Уведомление: Плановые работы'],
    [notice('n2', 'Ваш аккаунт', true), 'Уведомление вам: Ваш аккаунт'],
    [notice('n3', ' '), null],
  ])('notice %#', (record, text) => {
    expect(spokenNotice(record)).toBe(text);
  });
});

describe('what the page announces', () => {
  setupFrameStore(() => ({ view: 'guild', currentGuildId: 'g1', currentChannelId: 'c00001', guild: guild as never, messages: { c00001: Feed.of([message('10', 'c00001')]) } }));
  const said: string[] = [];
  let stop = () => undefined as unknown;
  const watch = () => {
    said.length = 0;
    stop = watchAnnouncements((text) => said.push(text));
  };
  afterEach(() => {
    stop();
    cleanup();
  });

  it('the newest arriving message with names put in, not the user’s own, nor a page or a window of history', () => {
    watch();
    arrive('c00001', message('11', 'c00001', 'Привет, <@76561198000000003>, глянь <#c00002>'));
    arrive('c00001', message('12', 'c00001', 'моё', ME));
    arrive('c00001', { ...message('13', 'c00001'), pending: true });
    feedOf('c00001', message('3', 'c00001'), message('4', 'c00001'));
    expect(said).toEqual(['Вера: Привет, @Верочка, глянь #новости']);
  });

  it('another place opening, then only messages after its first feed', () => {
    watch();
    act(() => useApp.setState({ currentChannelId: 'c00002' }));
    feedOf('c00002', message('20', 'c00002'), message('21', 'c00002'));
    arrive('c00002', message('22', 'c00002', 'свежее'));
    // A channel that opens empty has its first message as news.
    useApp.setState({ view: 'dm', currentDmId: 'd1', dms: [{ id: 'd1', type: 'dm', members: [{ steamId64: ME, name: 'Алиса', avatar: null, nickname: null }, { steamId64: VERA, name: 'Вера', avatar: null, nickname: null }] }] as never });
    feedOf('d1');
    arrive('d1', message('30', 'd1', 'первое'));
    expect(said).toEqual(['Открыт новости', 'Вера: свежее', 'Открыт Вера', 'Вера: первое']);
  });

  it('a single new notice, never a batch', () => {
    watch();
    useApp.setState({ notices: [notice('a', 'Первое'), notice('b', 'Второе')] });
    useApp.setState((state) => ({ notices: [notice('c', 'Лично вам', true), ...state.notices] }));
    useApp.setState((state) => ({ notices: state.notices.slice(1) }));
    expect(said).toEqual(['Уведомление вам: Лично вам']);
  });

  it('reads the news only while the setting is on, and the sound side’s words always', () => {
    const region = (kind: string) => document.querySelector(`[data-announce="${kind}"]`)?.textContent;
    render(<SpokenAnnouncements />);
    act(() => arrive('c00001', message('11', 'c00001', 'не слышно')));
    expect(region('события')).toBe('');
    act(() => useSession.setState((state) => ({ user: { ...state.user!, settings: { announceEvents: true } } })));
    act(() => arrive('c00001', message('12', 'c00001', 'слышно')));
    expect(region('события')).toBe('Вера: слышно');
    act(() => store.soundAnnouncements.publish('Звук «Фанфары»'));
    expect(region('звуки')).toBe('Звук «Фанфары»');
  });
});
