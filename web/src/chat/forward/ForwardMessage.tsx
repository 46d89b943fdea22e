// "Переслать": one message to up to five conversations, groups, people and channels at once, with an
// optional comment. A target whose send could not be confirmed is locked for this window, so the
// message is never sent to it twice.
import { useState } from 'react';
import { Modal } from '../../kit/Modal';
import { склонение } from '../../shared/text';
import { captureSessionOwner } from '../../session/useSession';
import * as store from '../../store';
import type { Message } from '../../store';
import { CommentField } from './CommentField';
import { TargetPicker } from './TargetPicker';
import { useForwardOptions } from './useForwardOptions';
import { useForwardTargets } from './useForwardTargets';
import { usePickedTargets } from './usePickedTargets';

const UNCONFIRMED = 'отправка не подтверждена. Проверьте переписку перед новой отправкой';
const UNCONFIRMED_AGAIN = 'не удалось подтвердить отправку. Повторите отправку';

interface Outcome {
  ok: boolean;
  reason?: string;
  unconfirmed?: boolean;
}

function preview(message: Message): string {
  if (message.content) return message.content.slice(0, 300);
  if (message.sticker && 'name' in message.sticker) return message.sticker.name;
  if (message.gif) return 'GIF';
  const count = message.attachments?.length ?? 0;
  return count > 0 ? `${count} ${склонение(count, ['вложение', 'вложения', 'вложений'])}` : '';
}

const forwardedText = (names: string[]): string => {
  if (names.length === 1) return 'Переслано';
  const shown = names.slice(0, 3).join(', ');
  return `Переслано ${names.length} адресатам: ${shown}${names.length > 3 ? ` и ещё ${names.length - 3}` : ''}`;
};

export function ForwardMessage({ message, onClose, portalRoot }: { message: Message; onClose: () => void; portalRoot?: HTMLElement | null }) {
  const { load, retry } = useForwardTargets();
  const { options, sourceNsfw } = useForwardOptions(message, load);
  const [comment, setComment] = useState('');
  const [sending, setSending] = useState(false);
  const [results, setResults] = useState<Record<string, Outcome>>({});
  const locked = (key: string) => results[key]?.unconfirmed === true;
  const { picked, setPicked, toggle } = usePickedTargets(locked);

  const send = async () => {
    const chosen = options.filter((option) => picked.includes(option.key) && !locked(option.key));
    if (chosen.length === 0 || sending) return;
    setSending(true);
    const owner = captureSessionOwner();
    const settled = await Promise.all(
      chosen.map(async (option): Promise<[string, Outcome]> => {
        const channelId = option.kind === 'person' ? await store.ensureDm(option.id) : option.id;
        if (!channelId) return [option.key, { ok: false, reason: 'не удалось открыть переписку. Повторите отправку' }];
        const result = await store.forwardMessage(message, channelId, comment);
        if (result.ок) return [option.key, { ok: true }];
        const unconfirmed = result.почему === 'сервер не ответил';
        const again = results[option.key] !== undefined;
        return [option.key, { ok: false, unconfirmed, reason: unconfirmed ? (again ? UNCONFIRMED_AGAIN : UNCONFIRMED) : (result.почему ?? 'не отправлено') }];
      }),
    );
    if (!owner()) return;
    setSending(false);
    setResults({ ...results, ...Object.fromEntries(settled) });
    const failed = settled.filter(([, outcome]) => !outcome.ok).map(([key]) => key);
    if (failed.length === 0) {
      store.showToast({ id: `forwarded-${message.id}`, authorName: forwardedText(chosen.map((option) => option.label)), preview: '' });
      onClose();
      return;
    }
    setPicked(failed);
  };

  const failures = Object.entries(results).filter(([key, outcome]) => !outcome.ok && picked.includes(key));
  const unconfirmedAll = failures.length > 0 && failures.every(([, outcome]) => outcome.unconfirmed);
  const unconfirmedAny = failures.some(([, outcome]) => outcome.unconfirmed);
  const nameOf = (key: string) => options.find((option) => option.key === key)?.label ?? '';
  return (
    <Modal
      title="Переслать"
      подпись="Выберите, где вы хотите поделиться этим сообщением."
      onClose={onClose}
      portalRoot={portalRoot}
      className="forward-modal"
      footer={
        <div className="forward-foot">
          <p className="forward-preview">{preview(message)}</p>
          {failures.length > 0 ? (
            <div className="forward-failure" role="alert">
              <strong>{unconfirmedAll ? 'Отправка не подтверждена. Проверьте переписку перед новой отправкой.' : unconfirmedAny ? 'Отправка не подтверждена' : 'Не удалось переслать'}</strong>
              <p>{failures.map(([key, outcome]) => `${nameOf(key)} — ${outcome.reason}`).join('; ')}</p>
            </div>
          ) : null}
          <CommentField value={comment} onChange={setComment} onEnter={() => void send()} />
          <button type="button" className="button primary" disabled={sending || picked.every(locked)} onClick={() => void send()}>
            Отправить
          </button>
        </div>
      }
    >
      <TargetPicker
        profile={false}
        options={options}
        load={load}
        retry={retry}
        sourceNsfw={sourceNsfw}
        picked={picked}
        toggle={toggle}
        lockedReason={(key) => (locked(key) ? results[key].reason : undefined)}
        onSend={() => void send()}
      />
    </Modal>
  );
}
