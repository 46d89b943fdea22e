import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadWireValidation } from '../../../shared/wireValidation';
import { setGatewayConnection } from '../../../store/core/connection';
import { FakeLink } from '../../../store/core/fakeLinkForTests';
import type { Message } from '../../../store/core/types';
import { initialAppState, useApp } from '../../../store/core/useApp';
import { Feed } from '../../../store/chat/messageFeed';
import { votePoll } from '../../../store/chat/messageActions';
import { PollCard } from './PollCard';
import { PollDialog } from './PollDialog';
import { closingLine, customDuration, customFieldText, emptyDraft, pollToSend, publishable, type PollDraft } from './pollDraft';
import { answersLine, nextChoice, resultLine, timeLeft, type Poll } from './pollRules';

const NOW = Date.parse('2026-03-10T12:00:00.000Z');
const poll = (votes: number[], extra: Partial<Poll> = {}): Poll => ({
  question: 'Куда идём?',
  options: votes.map((count, index) => ({ text: `вариант ${index + 1}`, votes: count })),
  multi: false,
  closesAt: null,
  total: votes.reduce((sum, count) => sum + count, 0),
  mine: [],
  ...extra,
});

describe('poll card texts', () => {
  it.each([
    [[0, 0], 'Голосование завершено — никто не ответил'],
    [[3, 3], 'Ничья: «вариант 1», «вариант 2» — по 50%'],
    [[2, 2, 1], 'Ничья: «вариант 1», «вариант 2» — по 40%'],
    [[1, 2], 'Победил вариант «вариант 2» — 67%'],
  ])('a closed poll with votes %j reads "%s"', (votes, line) => {
    expect(resultLine(poll(votes))).toBe(line);
  });

  it.each([
    [0, null, 'Никто ещё не ответил'],
    [0, '2026-03-10T11:00:00.000Z', 'Ни одного ответа'],
    [1, null, '1 ответ'],
    [3, null, '3 ответа'],
    [11, null, '11 ответов'],
    [21, null, '21 ответ'],
  ])('%d people, closing %s: "%s"', (total, closesAt, line) => {
    expect(answersLine({ ...poll([total]), closesAt }, NOW)).toBe(line);
  });

  it.each([
    [30_000, 'ещё 1 мин'],
    [59 * 60_000 + 1, 'ещё 1 ч'],
    [59 * 60_000, 'ещё 59 мин'],
    [23 * 3_600_000 + 59 * 60_000, 'ещё 23 ч'],
    [23 * 3_600_000 + 59 * 60_000 + 30_000, 'ещё 1 дн'],
    [24 * 3_600_000, 'ещё 1 дн'],
    [3 * 86_400_000 + 1, 'ещё 3 дн'],
    [-1, 'завершён'],
  ])('closing in %d ms reads "%s"', (ms, line) => {
    expect(timeLeft(poll([0], { closesAt: new Date(NOW + ms).toISOString() }), NOW)).toBe(line);
  });

  it.each([
    ['single: a first choice', false, [], 1, [1]],
    ['single: another option moves the vote', false, [0], 1, [1]],
    ['single: the chosen option again withdraws', false, [1], 1, []],
    ['multi: a toggle adds, sorted', true, [2], 0, [0, 2]],
    ['multi: a toggle removes', true, [0, 2], 2, [0]],
  ])('%s', (_, multi, mine, index, sent) => {
    expect(nextChoice(poll([1, 1, 1], { multi, mine }), index)).toEqual(sent);
  });
});

describe('poll draft', () => {
  it.each([
    ['0,5', 60, 30, null],
    ['1.5', 60, 90, null],
    ['40', 1440, 43_200, 'долго'],
    ['30', 1440, 43_200, null],
    ['0.2', 1, 1, 'коротко'],
    ['', 1, null, 'не число'],
    ['0', 60, null, 'не число'],
    ['1.2.3', 1, null, 'не число'],
    [',', 1, null, 'не число'],
  ])('custom "%s" × %d gives %s minutes (note %s)', (text, factor, minutes, note) => {
    expect(customDuration(text, factor)).toEqual({ minutes, note });
  });

  it('the custom field keeps digits, points and commas, five characters at most', () => {
    expect([customFieldText('1a,5-'), customFieldText('123456'), customFieldText('-3')]).toEqual(['1,5', '12345', '3']);
  });

  const draft = (patch: Partial<PollDraft>): PollDraft => ({ ...emptyDraft(), question: 'Вопрос', answers: [{ emoji: null, text: 'да' }, { emoji: null, text: 'нет' }], ...patch });
  it.each([
    ['a question and two answers', {}, true],
    ['an empty question', { question: '   ' }, false],
    ['a blank second answer', { answers: [{ emoji: null, text: 'да' }, { emoji: null, text: '  ' }] }, false],
    ['two of three answers filled', { answers: [{ emoji: null, text: 'да' }, { emoji: null, text: '' }, { emoji: null, text: 'нет' }] }, true],
    ['an answer that is only an emoji', { answers: [{ emoji: '🍕', text: '' }, { emoji: null, text: 'нет' }] }, true],
    ['a custom duration that is no number', { duration: 'custom' as const, customText: '' }, false],
    ['a custom duration over thirty days', { duration: 'custom' as const, customText: '40', customFactor: 1440 }, true],
  ])('%s: publishable %s', (_, patch, expected) => {
    expect(publishable(draft(patch))).toBe(expected);
  });

  it('the sent poll is trimmed, skips blank answers, keeps the emoji and clamps a custom duration', () => {
    const sent = pollToSend(
      draft({
        question: '  Что на ужин? ',
        answers: [{ emoji: '🍕', text: ' пицца ' }, { emoji: null, text: ' ' }, { emoji: null, text: 'суп' }],
        multi: true,
        duration: 'custom',
        customText: '40',
        customFactor: 1440,
      }),
    );
    expect(sent).toEqual({ question: 'Что на ужин?', options: ['🍕  пицца', 'суп'], multi: true, minutes: 43_200 });
  });

  it.each([
    [30, 'Закроется сегодня в 12:30'],
    [12 * 60 + 30, 'Закроется завтра в 00:30'],
    [3 * 1440, 'Закроется 13 марта в 12:00'],
  ])('%d minutes from noon: "%s"', (minutes, line) => {
    expect(closingLine(minutes, new Date(2026, 2, 10, 12, 0))).toBe(line);
  });
});

describe('poll dialog', () => {
  afterEach(cleanup);
  // A guard against a hang on a loaded machine, not a speed goal.
  const HANG_MS = 30_000;
  const publish = () => screen.getByRole('button', { name: 'Публикация' }) as HTMLButtonElement;

  it('publishes only with a question and two answers; Enter adds a focused row; the limit closes the add button', () => {
    const onPublish = vi.fn();
    render(<PollDialog limit={3} onPublish={onPublish} onClose={() => undefined} />);
    const question = screen.getByPlaceholderText('Какой вопрос вы хотите задать?') as HTMLInputElement;
    fireEvent.change(question, { target: { value: 'я'.repeat(250) } });
    expect(question.value).toHaveLength(200);
    expect(screen.getByText('200 / 200')).toBeTruthy();
    fireEvent.change(question, { target: { value: 'Когда встречаемся?' } });
    fireEvent.change(screen.getByLabelText('Ответ 1'), { target: { value: 'в пятницу' } });
    expect(publish().disabled).toBe(true);
    expect(screen.getByRole('button', { name: 'Убрать ответ 1' }).getAttribute('data-tip')).toBe('Нужно хотя бы два ответа');
    fireEvent.keyDown(screen.getByLabelText('Ответ 1'), { key: 'Enter' });
    expect(document.activeElement).toBe(screen.getByLabelText('Ответ 3'));
    const add = screen.getByRole('button', { name: 'Больше 3 ответов не бывает' }) as HTMLButtonElement;
    expect(add.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('Ответ 3'), { target: { value: 'в субботу' } });
    expect(publish().disabled).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Убрать ответ 2' }));
    expect(screen.queryByLabelText('Ответ 3')).toBeNull();
    fireEvent.click(publish());
    expect(onPublish).toHaveBeenCalledWith({ question: 'Когда встречаемся?', options: ['в пятницу', 'в субботу'], multi: false, minutes: 0 });
  }, HANG_MS);

  it('a custom duration: "0,5" hours shows its closing time, 40 days the thirty-day note and publishes 43200 minutes', () => {
    const onPublish = vi.fn();
    render(<PollDialog limit={10} onPublish={onPublish} onClose={() => undefined} />);
    fireEvent.change(screen.getByPlaceholderText('Какой вопрос вы хотите задать?'), { target: { value: 'Сколько ждать?' } });
    fireEvent.change(screen.getByLabelText('Ответ 1'), { target: { value: 'долго' } });
    fireEvent.change(screen.getByLabelText('Ответ 2'), { target: { value: 'недолго' } });
    fireEvent.change(screen.getByRole('combobox', { name: 'Срок' }), { target: { value: 'custom' } });
    fireEvent.change(screen.getByLabelText('Сколько'), { target: { value: '0,5' } });
    fireEvent.change(screen.getByLabelText('Единица срока'), { target: { value: '60' } });
    expect(screen.getByRole('status').textContent).toMatch(/^Закроется (сегодня|завтра) в \d\d:\d\d$/);
    fireEvent.change(screen.getByLabelText('Сколько'), { target: { value: '' } });
    expect(screen.getByRole('status').textContent).toBe('Введите число');
    expect(publish().disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('Сколько'), { target: { value: '40' } });
    fireEvent.change(screen.getByLabelText('Единица срока'), { target: { value: '1440' } });
    expect(screen.getByRole('status').textContent).toBe('Дольше 30 суток опрос не живёт');
    fireEvent.click(publish());
    expect(onPublish).toHaveBeenCalledWith(expect.objectContaining({ minutes: 43_200 }));
  }, HANG_MS);
});

describe('voting from the card', () => {
  const ME = '76561198000000001';
  let link: FakeLink;
  beforeAll(async () => {
    await loadWireValidation();
  });
  beforeEach(() => {
    link = new FakeLink();
    setGatewayConnection(link);
    const message = { id: 'm1', channelId: 'c1', authorId: ME, authorName: 'Алиса', content: '', attachments: [], reactions: [], replyTo: null, createdAt: '2026-01-01T10:00:00.000Z', kind: 'poll', poll: poll([2, 1], { mine: [0] }) } as Message;
    useApp.setState({ ...initialAppState(), messages: { c1: Feed.of([message]) }, wsUp: true });
  });
  afterEach(() => {
    cleanup();
    setGatewayConnection(null);
  });

  function Live() {
    const live = useApp((state) => state.messages.c1.get('m1')!.poll!);
    return <PollCard poll={live} mayVote onVote={(indices) => votePoll('m1', indices)} onClosePoll={null} />;
  }

  it('clicking the chosen option of a single-answer poll again withdraws the vote and the total drops by one', () => {
    render(<Live />);
    expect(screen.getByText('3 ответа')).toBeTruthy();
    const first = screen.getByRole('radio', { name: /вариант 1/ });
    expect(first.getAttribute('aria-checked')).toBe('true');
    act(() => fireEvent.click(first));
    expect(link.sent.at(-1)).toEqual({ t: 'poll:vote', d: { messageId: 'm1', options: [] } });
    expect(screen.getByText('2 ответа')).toBeTruthy();
    expect(first.getAttribute('aria-checked')).toBe('false');
    act(() => fireEvent.keyDown(screen.getByRole('radio', { name: /вариант 1/ }), { key: 'End' }));
    expect(link.sent.at(-1)).toEqual({ t: 'poll:vote', d: { messageId: 'm1', options: [1] } });
    expect(screen.getByRole('radio', { name: /вариант 2/ }).getAttribute('aria-checked')).toBe('true');
  });

  it('a closed tie shows its line, marks both winners and takes no votes', () => {
    render(<PollCard poll={poll([3, 3], { closesAt: '2026-01-01T00:00:00.000Z' })} mayVote onVote={() => undefined} onClosePoll={() => undefined} />);
    expect(screen.getByText('Ничья: «вариант 1», «вариант 2» — по 50%')).toBeTruthy();
    expect(screen.getByText('Голосование завершено')).toBeTruthy();
    const options = screen.getAllByRole('radio');
    expect(options.map((option) => [option.hasAttribute('data-won'), (option as HTMLButtonElement).disabled])).toEqual([
      [true, true],
      [true, true],
    ]);
    expect(screen.queryByRole('button', { name: 'Завершить опрос' })).toBeNull();
  });
});
