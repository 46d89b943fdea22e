// Taking back a message that has not gone: the row goes, its uploads are handed back, and its text
// returns to the composer's field when that is empty.
import * as store from '../../../store';
import type { Message } from '../../../store';

export function takeBackRow(message: Message): void {
  const nonce = message.id.slice(message.id.indexOf('-') + 1);
  const uploads = (message.загрузка?.плитки.length ?? 0) > 0;
  const text = store.снятьСтрокуСЗагрузкой(message.channelId, nonce);
  const draftEmpty = (store.useApp.getState().drafts[message.channelId] ?? '') === '';
  const restored = !!text && draftEmpty;
  if (restored) store.setDraft(message.channelId, text);
  store.showToast({ id: `unsent-${message.id}`, authorName: uploads ? 'Отправка отменена' : restored ? 'Сообщение убрано, текст вернулся в поле ввода' : 'Сообщение убрано', preview: '' });
}
