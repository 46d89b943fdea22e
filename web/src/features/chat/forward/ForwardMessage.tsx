// "Переслать": one message to up to five conversations, groups, people and channels at once, with an
// optional comment. A target whose send could not be confirmed is locked for this window, so the
// message is never sent to it twice.
import { useState } from 'react';
import { captureSessionOwner } from '../../../services/session/useSession';
import * as store from '../../../store';
import type { Message } from '../../../store';
import { ForwardPreview } from './ForwardPreview';
import type { ForwardOption } from './forwardTargets';
import { SendWindow } from './SendWindow';
import { useForwardOptions } from './useForwardOptions';
import { useForwardTargets } from './useForwardTargets';
import { usePickedTargets } from './usePickedTargets';

const UNCONFIRMED = 'отправка не подтверждена. Проверьте переписку перед новой отправкой';
const UNCONFIRMED_AGAIN = 'не удалось подтвердить отправку. Повторите отправку';

interface Outcome {
  ok: boolean;
  reason?: string;
  unconfirmed?: boolean;
  /** The nonce of the last attempt, which a repeat reuses so the service can tell it apart. */
  label?: string;
}

/** "Переслано" or "Переслано <N> адресатам", with up to three names. */
function forwardedNotice(names: string[]): { authorName: string; preview: string } {
  const rest = names.length > 3 ? ` и ещё ${names.length - 3}` : '';
  return { authorName: names.length === 1 ? 'Переслано' : `Переслано ${names.length} адресатам`, preview: names.slice(0, 3).join(', ') + rest };
}

export function ForwardMessage({ message, onClose, portalRoot }: { message: Message; onClose: () => void; portalRoot?: HTMLElement | null }) {
  const { load, retry } = useForwardTargets();
  const { options, sourceNsfw } = useForwardOptions(message, load);
  const [comment, setComment] = useState('');
  const [sending, setSending] = useState(false);
  const [results, setResults] = useState<Record<string, Outcome>>({});
  const locked = (key: string) => results[key]?.unconfirmed === true;
  const { picked, setPicked, toggle } = usePickedTargets(locked);

  const forwardTo = async (option: ForwardOption): Promise<Outcome> => {
    const previous = results[option.key];
    let channelId: string | null = option.id;
    if (option.kind === 'person') channelId = await store.ensureDm(option.id).catch(() => null);
    if (!channelId) return { ok: false, reason: 'не удалось открыть переписку. Повторите отправку' };
    const unconfirmed = { ok: false, unconfirmed: true, reason: previous ? UNCONFIRMED_AGAIN : UNCONFIRMED, label: previous?.label };
    try {
      const result = await store.forwardMessage(message, channelId, comment, previous?.label);
      if (result.ок) return { ok: true };
      if (result.почему === 'сервер не ответил') return { ...unconfirmed, label: result.метка };
      return { ok: false, reason: result.почему ?? 'не отправлено', label: result.метка };
    } catch {
      // Whether the frame went out is not known: the place is locked, never sent to twice.
      return unconfirmed;
    }
  };

  const send = async () => {
    const chosen = options.filter((option) => picked.includes(option.key) && !locked(option.key));
    if (chosen.length === 0 || sending) return;
    setSending(true);
    const owner = captureSessionOwner();
    const settled = await Promise.all(chosen.map(async (option): Promise<[string, Outcome]> => [option.key, await forwardTo(option)]));
    if (!owner()) return;
    setSending(false);
    const merged = { ...results, ...Object.fromEntries(settled) };
    setResults(merged);
    const failed = settled.filter(([, outcome]) => !outcome.ok).map(([key]) => key);
    if (failed.length === 0) {
      // Places that took the message in an earlier round of this window count too.
      const names = options.filter((option) => merged[option.key]?.ok).map((option) => option.label);
      store.showToast({ id: `forwarded-${message.id}`, ...forwardedNotice(names) });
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
    <SendWindow
      title="Переслать"
      subtitle="Выберите, где вы хотите поделиться этим сообщением."
      onClose={onClose}
      portalRoot={portalRoot}
      summary={<ForwardPreview message={message} />}
      failure={
        failures.length > 0
          ? {
              heading: unconfirmedAll ? 'Отправка не подтверждена. Проверьте переписку перед новой отправкой.' : unconfirmedAny ? 'Отправка не подтверждена' : 'Не удалось переслать',
              paragraphs: [failures.map(([key, outcome]) => `${nameOf(key)} — ${outcome.reason}`).join('; ')],
            }
          : null
      }
      comment={{ value: comment, onChange: setComment }}
      button={{ label: 'Отправить', disabled: sending || picked.every(locked) }}
      picker={{ profile: false, options, load, retry, sourceNsfw, picked, toggle, lockedReason: (key) => (locked(key) ? results[key].reason : undefined) }}
      onSend={() => void send()}
    />
  );
}
