// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { messagePreview } from './ReportMessageModal';
import { reportFailureText, reportRequest } from './reportTexts';

const outcome = (status: number, error?: string) => ({ ok: false, status, отказ: error ? { error } : null, ждатьМс: 0 }) as unknown as RequestOutcome;

describe('a report', () => {
  it('goes to the address of its target; a comment of spaces sends no details', () => {
    expect(reportRequest({ type: 'message', id: 'm/1', label: 'Борис' }, 'spam', '   ')).toEqual({ path: '/api/messages/m%2F1/reports', body: { reason: 'spam' } });
    expect(reportRequest({ type: 'event', id: 'e1', guildId: 'g 1', label: 'Встреча' }, 'other', ' без причины ')).toEqual({ path: '/api/guilds/g%201/events/e1/report', body: { reason: 'other', details: 'без причины' } });
    expect(reportRequest({ type: 'user', id: 'u1', label: 'Борис' }, 'hate', '')).toEqual({ path: '/api/reports', body: { targetType: 'user', targetId: 'u1', reason: 'hate' } });
  });

  it.each([
    [outcome(409), 'Ваша прошлая жалоба на это ещё не разобрана — она уже в очереди.'],
    [outcome(429, 'too many pending reports'), 'У вас уже 25 неразобранных жалоб. Дождитесь ответа по прежним — новые пока не принимаем.'],
    [outcome(404), 'Этого уже нет — жаловаться не на что.'],
    [outcome(400, 'cannot report yourself'), 'На себя жаловаться нельзя.'],
    [outcome(400, 'cannot report your own guild'), 'Это ваш сервер — жалоба на него ничего не даст.'],
    [outcome(400, 'invalid'), 'Запрос не удалось разобрать — обновите страницу и попробуйте снова.'],
    [outcome(500), 'Не удалось отправить жалобу. Попробуйте ещё раз.'],
    [outcome(0), 'Нет связи с сервером. Попробуйте ещё раз.'],
  ])('a refusal %# reads in its words', (refused, text) => {
    expect(reportFailureText(refused)).toBe(text);
  });

  it.each([
    ['the text without markup', { content: '**смотри** <@76561198000000003>' }, 'смотри @человек'],
    ['the label of its first attachment', { attachments: [{ url: '/uploads/0123456789abcdef0123456789abcdef.f.mp4', thumbUrl: '', width: 1, height: 1, kind: 'file' }] }, 'Видео'],
    ['GIF', { gif: {} }, 'GIF'],
    ['a sticker', { sticker: {} }, 'Стикер'],
  ])('a message is previewed by %s', (_case, parts, text) => {
    expect(messagePreview({ content: '', attachments: [], ...parts } as never)).toBe(text);
  });
});
