// The words of a refused message that more than one place shows: the gateway's send refusal and the
// first message of a new thread.
import { текстКодаОтказа, waitPhrase } from '../../services/refusals/refusalTexts';
import { finalRefusalText } from '../../services/refusals/sendRefusalTexts';

export function unverifiedText(refusal: Record<string, unknown>): string {
  const wait = waitPhrase(typeof refusal.retryAfterMs === 'number' ? refusal.retryAfterMs : 0);
  if (refusal.level === 'verified') return 'На этом сервере пишут только вошедшие через Steam. Войдите через Steam — и сможете.';
  if (refusal.level === 'settled') return `Владелец сервера просит освоиться перед первым сообщением. Можно будет ${wait}.`;
  return `На этом сервере пишут только аккаунты постарше. Ваш сможет ${wait}.`;
}

/** A refusal by its reason (or error code): the send-refusal sentence, else the generic one. */
export function sendRefusalText(refusal: Record<string, unknown>): string {
  const reason = typeof refusal.reason === 'string' ? refusal.reason : refusal.error;
  if (reason === 'unverified') return unverifiedText(refusal);
  return finalRefusalText(refusal) ?? текстКодаОтказа({ ...refusal, error: reason }) ?? 'Сообщение не удалось доставить.';
}
