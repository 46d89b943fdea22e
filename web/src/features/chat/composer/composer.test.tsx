import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionCore } from '../../../services/session/sessionCore';
import { useSession } from '../../../services/session/useSession';
import { loadWireValidation } from '../../../shared/wireValidation';
import { setGatewayConnection } from '../../../store/core/connection';
import { FakeLink } from '../../../store/core/fakeLinkForTests';
import type { Message } from '../../../store/core/types';
import { initialAppState, useApp } from '../../../store/core/useApp';
import { Feed } from '../../../store/chat/messageFeed';
import { resetOutbox } from '../../../store/chat/outboxSend';
import { useComposerTargets } from '../composerTargets';
import { Composer, InlineEditor } from '.';
import { EDIT_NOT_SENT } from './InlineEditor';

const ME = '76561198000000001';
const SEND = 2 ** 11;
const ATTACH = 2 ** 12;
let link: FakeLink;

function Harness() {
  const editing = useComposerTargets((state) => state.editing?.messageId);
  const feed = useApp((state) => state.messages.c1);
  const edited = editing ? feed?.get(editing) : undefined;
  return (
    <>
      {edited ? <InlineEditor message={edited} /> : null}
      <Composer channelId="c1" />
    </>
  );
}

const own = (id: string, content: string, extra: Partial<Message> = {}): Message =>
  ({ id, channelId: 'c1', authorId: ME, authorName: 'Алиса', content, attachments: [], reactions: [], replyTo: null, createdAt: '2026-01-01T10:00:00.000Z', ...extra }) as Message;

function setUp({ slowmode = 0, override, feed = [] as Message[], timeoutUntil }: { slowmode?: number; override?: number; feed?: Message[]; timeoutUntil?: string } = {}) {
  useApp.setState({
    ...initialAppState(),
    view: 'guild',
    currentGuildId: 'g1',
    currentChannelId: 'c1',
    wsUp: true,
    messages: { c1: Feed.of(feed) },
    timeouts: timeoutUntil ? { [ME]: timeoutUntil } : {},
    guild: {
      id: 'g1',
      name: 'Курилка',
      icon: null,
      ownerId: 'someone',
      categories: [],
      channels: [{ id: 'c1', guildId: 'g1', type: 'text', name: 'общий', position: 0, topic: null, slowmode }],
      members: [{ steamId64: '76561198000000002', name: 'Борис', avatar: null, nickname: null }],
      ...(override !== undefined ? { channelPerms: { c1: override } } : {}),
      me: { permissions: SEND + ATTACH, topRole: 0, owner: false, roleIds: [] },
    } as never,
  });
  render(<Harness />);
  return screen.getByRole('textbox') as HTMLTextAreaElement;
}

const type = (field: HTMLTextAreaElement, value: string) => fireEvent.change(field, { target: { value } });
const sendButton = () => screen.getByRole('button', { name: 'Отправить' });

beforeAll(async () => {
  await loadWireValidation();
});

beforeEach(() => {
  vi.useFakeTimers({ now: new Date('2026-03-01T12:00:00Z') });
  localStorage.clear();
  resetOutbox();
  link = new FakeLink();
  setGatewayConnection(link);
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
  useSession.setState({ status: 'in', выходим: false, user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } });
  useComposerTargets.setState({ reply: null, editing: null });
});

afterEach(() => {
  cleanup();
  setGatewayConnection(null);
  vi.useRealTimers();
});

describe('composer', () => {
  it('counts from limit − 199 and turns send off over the limit with its tip', () => {
    const field = setUp();
    type(field, 'я'.repeat(3800));
    expect(screen.queryByText(/осталось/)).toBeNull();
    type(field, 'я'.repeat(3801));
    expect(screen.getByText(/^осталось 199/)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'с подпиской 7000' })).toBeTruthy();
    type(field, 'я'.repeat(4002));
    expect(screen.getByText(/^лишних 2/).closest('[data-over]')).toBeTruthy();
    expect(sendButton()).toHaveProperty('disabled', true);
    expect(sendButton().getAttribute('title')).toBe('Слишком длинно: лишних 2');
  });

  it('"a@b" opens no completion, "(@" does', () => {
    const field = setUp();
    type(field, 'a@b');
    expect(screen.queryByRole('listbox')).toBeNull();
    type(field, 'привет (@');
    expect(screen.getByRole('listbox', { name: 'Упоминания' })).toBeTruthy();
    expect(screen.getByRole('option', { name: /Борис/ })).toBeTruthy();
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(useApp.getState().drafts.c1).toBe('привет (@Борис ');
  });

  it('ArrowDown moves to the second row even when a select event follows the key', () => {
    const field = setUp();
    act(() => {
      const guild = useApp.getState().guild as { members: unknown[] };
      useApp.setState({ guild: { ...guild, members: [...guild.members, { steamId64: '76561198000000003', name: 'Вера', avatar: null, nickname: null }] } as never });
    });
    type(field, '@');
    const names = screen.getAllByRole('option').map((option) => (option.textContent?.includes('Вера') ? 'Вера' : 'Борис'));
    fireEvent.keyDown(field, { key: 'ArrowDown' });
    fireEvent.select(field);
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(new Set(names.slice(0, 2)).size).toBe(2);
    expect(useApp.getState().drafts.c1).toBe(`@${names[1]} `);
  });

  it('a holder of the right to manage messages keeps the quiet slow-mode note and never waits', () => {
    const field = setUp({ slowmode: 10, override: SEND + 2 ** 14 });
    type(field, 'без очереди');
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(screen.getByText(/Медленный режим: одно сообщение раз в 10 секунд/)).toBeTruthy();
    expect(field.getAttribute('placeholder')).not.toMatch(/Медленный режим/);
  });

  it('Enter sends a pending row through the outbox, clears the draft, and slow mode counts down', () => {
    const field = setUp({ slowmode: 10 });
    expect(screen.getByText(/Медленный режим: одно сообщение раз в 10 секунд/)).toBeTruthy();
    type(field, 'привет всем');
    fireEvent.keyDown(field, { key: 'Enter' });
    const frame = link.sent.find((item) => item.t === 'msg:send');
    expect(frame?.d).toMatchObject({ channelId: 'c1', content: 'привет всем' });
    const row = [...(useApp.getState().messages.c1 ?? [])].at(-1);
    expect(row).toMatchObject({ content: 'привет всем', pending: true });
    expect(field.value).toBe('');
    expect(field.getAttribute('placeholder')).toBe('Медленный режим — ещё 10 с');
    act(() => void vi.advanceTimersByTime(3000));
    expect(field.getAttribute('placeholder')).toBe('Медленный режим — ещё 7 с');
    type(field, 'ещё');
    expect(sendButton()).toHaveProperty('disabled', true);
  });

  it('Shift+Enter does not send; a read-only channel and a time-out say why', () => {
    let field = setUp({ override: 2 ** 10 });
    expect(field.getAttribute('placeholder')).toBe('В этом канале можно только читать');
    expect(field.readOnly).toBe(true);
    cleanup();
    field = setUp({ timeoutUntil: '2026-03-01T18:30:00Z' });
    expect(field.getAttribute('placeholder')).toMatch(/^Вы в тайм-ауте — писать можно с \d\d:30$/);
    cleanup();
    field = setUp();
    type(field, 'строка');
    fireEvent.keyDown(field, { key: 'Enter', shiftKey: true });
    expect(link.sent.some((item) => item.t === 'msg:send')).toBe(false);
  });

  it('ArrowUp in an empty field edits the newest own message and Enter sends msg:edit', () => {
    const field = setUp({ feed: [own('m1', 'старое'), own('m2', 'последнее'), own('m3', 'чужое', { authorId: 'other' })] });
    type(field, 'текст');
    fireEvent.keyDown(field, { key: 'ArrowUp' });
    expect(useComposerTargets.getState().editing).toBeNull();
    type(field, '');
    fireEvent.keyDown(field, { key: 'ArrowUp' });
    const editor = screen.getByRole('textbox', { name: 'Правка сообщения' }) as HTMLTextAreaElement;
    expect(editor.value).toBe('последнее');
    fireEvent.keyDown(editor, { key: 'Enter' });
    expect(link.sent.some((item) => item.t === 'msg:edit')).toBe(false);
    type(editor, '  исправлено ');
    fireEvent.keyDown(editor, { key: 'Enter' });
    expect(link.sent.find((item) => item.t === 'msg:edit')?.d).toEqual({ id: 'm2', content: 'исправлено' });
    expect(screen.queryByRole('textbox', { name: 'Правка сообщения' })).toBeNull();
  });

  it('a reply shows its bar, pings its author unless turned off, and goes with the message', () => {
    const theirs = own('m5', 'вопрос', { authorId: '76561198000000002', authorName: 'Борис' });
    const field = setUp({ feed: [theirs] });
    act(() => useComposerTargets.setState({ reply: { channelId: 'c1', target: { id: 'm5', authorId: theirs.authorId, authorName: 'Борис', authorAvatar: null, content: 'вопрос' } } }));
    expect(screen.getByText('Борис').closest('.reply-bar')?.textContent).toContain('вопрос');
    const toggle = screen.getByRole('button', { name: '@ вкл' });
    expect(toggle.getAttribute('title')).toBe('Борис получит уведомление — нажмите, чтобы не звать');
    type(field, 'ответ');
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(link.sent.find((item) => item.t === 'msg:send')?.d).toMatchObject({ replyTo: 'm5', mentions: [theirs.authorId] });
    expect(screen.queryByRole('button', { name: 'Отменить ответ' })).toBeNull();
    act(() => useComposerTargets.setState({ reply: { channelId: 'c1', target: { id: 'm5', authorId: theirs.authorId, authorName: 'Борис', authorAvatar: null, content: 'вопрос' } } }));
    fireEvent.click(screen.getByRole('button', { name: '@ вкл' }));
    type(field, 'тихо');
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(link.sent.filter((item) => item.t === 'msg:send').at(-1)?.d).not.toHaveProperty('mentions');
  });

  it.each([
    ['the link is down with a full queue', () => ((link.accept = false), (link.queueFull = true))],
    ['there is no link', () => setGatewayConnection(null)],
  ])('an edit that nothing carries keeps the editor open with its text and says so when %s', (_name, cut) => {
    const field = setUp({ feed: [own('m1', 'текст')] });
    fireEvent.keyDown(field, { key: 'ArrowUp' });
    const editor = screen.getByRole('textbox', { name: 'Правка сообщения' }) as HTMLTextAreaElement;
    cut();
    type(editor, 'исправлено');
    fireEvent.keyDown(editor, { key: 'Enter' });
    expect(screen.getByRole('alert').textContent).toBe(EDIT_NOT_SENT);
    expect((screen.getByRole('textbox', { name: 'Правка сообщения' }) as HTMLTextAreaElement).value).toBe('исправлено');
  });

  it('an edit that waits in the link’s queue closes the editor', () => {
    const field = setUp({ feed: [own('m1', 'текст')] });
    fireEvent.keyDown(field, { key: 'ArrowUp' });
    link.accept = false;
    const editor = screen.getByRole('textbox', { name: 'Правка сообщения' });
    type(editor as HTMLTextAreaElement, 'исправлено');
    fireEvent.keyDown(editor, { key: 'Enter' });
    expect(link.queued.map((frame) => frame.t)).toEqual(['msg:edit']);
    expect(screen.queryByRole('textbox', { name: 'Правка сообщения' })).toBeNull();
  });

  it('an edit ends when the message changes under it', () => {
    setUp({ feed: [own('m1', 'текст')] });
    fireEvent.keyDown(screen.getByRole('textbox'), { key: 'ArrowUp' });
    expect(screen.getByRole('textbox', { name: 'Правка сообщения' })).toBeTruthy();
    act(() => useApp.setState((state) => ({ messages: { c1: state.messages.c1.replace('m1', (message) => ({ ...message, content: 'с другой вкладки', edited: true })) } })));
    expect(screen.queryByRole('textbox', { name: 'Правка сообщения' })).toBeNull();
  });
});
