// The words of a refused send: a short reason under the failed row and the sentence a refusal
// that no repeat can mend shows.
import { текстКодаОтказа } from './refusalTexts';

const SHORT_REASONS: Readonly<Record<string, string>> = {
  'too-fast': 'слишком часто',
  slowmode: 'медленный режим',
  timeout: 'у вас тайм-аут',
  'no-access': 'писать туда нельзя',
  'i-blocked': 'вы заблокировали этого человека',
  undeliverable: 'не доставлено',
  fanout: 'похоже на рассылку',
  'forward-many': 'слишком много пересылок',
  'forward-nsfw': 'из канала 18+ — только в канал 18+',
  unverified: 'там пока нельзя писать',
  standing: 'ограничение учётной записи',
  'no-attach': 'вложения туда нельзя',
  'no-poll': 'опросы туда нельзя',
  'too-long': 'слишком длинное',
  'too-many-attachments': 'слишком много вложений',
  'sticker-gone': 'стикер удалён',
  'sticker-frozen': 'стикер заморожен',
  'sticker-off': 'стикеры выключены',
  'sticker-not-member': 'стикер с чужого сервера',
  'sticker-external': 'чужие стикеры туда нельзя',
  'sticker-no-perm': 'чужие стикеры туда нельзя',
};
export const shortReason = (reason: unknown): string => (typeof reason === 'string' && SHORT_REASONS[reason]) || 'не удалось';

const FINAL_TEXTS: Readonly<Record<string, string>> = {
  rules: 'Сначала примите правила сервера — окно с ними уже открыто.',
  'automod-unavailable': 'Проверка правил сервера временно недоступна. Сообщение не отправлено. Попробуйте позже.',
  'i-blocked': 'Вы заблокировали этого человека. Снимите блокировку в настройках, чтобы написать.',
  undeliverable:
    'Сообщение не доставлено. Обычно это значит, что у вас нет общего сервера, либо человек принимает сообщения только от друзей, либо вас заблокировали.',
  fanout:
    'Это сообщение слишком похоже на рассылку: тот же текст только что ушёл в несколько разных чатов. Повторные попытки только отодвигают срок — напишите своими словами.',
  'no-access': 'Здесь вам сейчас нельзя писать: канал закрыт для вас правами или правилом.',
  'no-poll-edit': 'Опрос нельзя изменить текстом — его можно только закрыть или удалить.',
  'comment-failed': 'Пересланное доставлено, а ваше слово к нему — нет. Напишите его обычным сообщением.',
};
const CODE_TEXT_REASONS = new Set(['forward-no-edit', 'forward-nsfw', 'no-poll-close', 'sticker-gone', 'sticker-frozen', 'sticker-off', 'sticker-not-member', 'sticker-external', 'sticker-no-perm']);

export function finalRefusalText(frame: Record<string, unknown>): string | undefined {
  const reason = typeof frame.reason === 'string' ? frame.reason : typeof frame.error === 'string' ? frame.error : '';
  if (FINAL_TEXTS[reason]) return FINAL_TEXTS[reason];
  if (reason === 'standing') {
    const text = typeof frame.message === 'string' && frame.message.trim() !== '' ? frame.message : 'Сейчас вы можете только читать — из-за ограничения учётной записи.';
    return `${text} Подробности — в настройках, раздел «Репутация».`;
  }
  if (reason === 'too-long') return текстКодаОтказа({ ...frame, error: 'too-long' }) ?? undefined;
  if (reason === 'too-many-attachments') {
    return `В одно сообщение помещается не больше ${typeof frame.max === 'number' ? frame.max : 10} вложений — уберите лишние и отправьте снова.`;
  }
  if (reason === 'poll-too-many') return `В опросе может быть не больше ${typeof frame.max === 'number' ? frame.max : 10} вариантов — уберите лишние.`;
  if (CODE_TEXT_REASONS.has(reason) || reason.startsWith('thread-')) return текстКодаОтказа({ ...frame, error: reason }) ?? undefined;
  return undefined;
}
