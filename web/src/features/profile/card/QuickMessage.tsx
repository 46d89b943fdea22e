// The popover's quick message to another person: Enter sends through the direct conversation,
// "Отправлено" shows for a moment, and a send whose account changed meanwhile is dropped quietly.
import { Smiley } from '@phosphor-icons/react';
import { useEffect, useRef, useState } from 'react';
import { chunkPart } from '../../../kit/chunks';
import { captureSessionOwner } from '../../../services/session/useSession';
import * as store from '../../../store';

const EmojiPicker = chunkPart<{ at: { x: number; y: number }; onPick(code: string): void; onClose(): void }>('эмодзи', 'EmojiPicker');

export const QUICK_MESSAGE_MAX = 2000;
export const SENT_SHOWN_MS = 2200;
const UNCONFIRMED = 'Не удалось подтвердить отправку. Проверьте переписку перед повтором.';

/** The text with the emoji appended, or the text unchanged when the emoji would not fit. */
export const appendEmoji = (text: string, code: string): string => (text.length + code.length <= QUICK_MESSAGE_MAX ? text + code : text);

export function QuickMessage({ personId, name, alive }: { personId: string; name: string; alive: () => boolean }) {
  const [text, setText] = useState('');
  const [sending, setSending] = useState(false);
  const [sent, setSent] = useState(false);
  const [picker, setPicker] = useState<{ x: number; y: number } | null>(null);
  const emojiButton = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (!sent) return;
    const timer = setTimeout(() => setSent(false), SENT_SHOWN_MS);
    return () => clearTimeout(timer);
  }, [sent]);

  const send = async () => {
    if (sending || text.trim() === '') return;
    const owner = captureSessionOwner();
    setSending(true);
    const result = await store.sendDirect(personId, text).catch(() => null);
    if (!owner()) return;
    if (result !== true) store.showToast({ вид: 'служебное', тон: 'отказ', id: `card-direct-${personId}`, authorName: 'Сообщение', preview: UNCONFIRMED });
    if (!alive()) return;
    setSending(false);
    if (result === true) {
      setText('');
      setSent(true);
    }
  };

  return (
    <div className="pc-quick">
      <textarea
        rows={1}
        value={text}
        maxLength={QUICK_MESSAGE_MAX}
        placeholder={`Сообщение @${name}`}
        aria-label={`Сообщение @${name}`}
        disabled={sending}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== 'Enter' || event.shiftKey) return;
          event.preventDefault();
          void send();
        }}
      />
      <button
        ref={emojiButton}
        type="button"
        className="icon-button"
        aria-label="Выбрать эмодзи"
        onClick={() => {
          const box = emojiButton.current?.getBoundingClientRect();
          setPicker(picker ? null : { x: box?.left ?? 0, y: box?.bottom ?? 0 });
        }}
      >
        <Smiley size={18} aria-hidden="true" />
      </button>
      {sent ? (
        <span className="pc-sent" role="status">
          Отправлено
        </span>
      ) : null}
      {picker ? (
        <EmojiPicker
          at={picker}
          onPick={(code) => {
            setText((current) => appendEmoji(current, code));
            setPicker(null);
          }}
          onClose={() => setPicker(null)}
        />
      ) : null}
    </div>
  );
}
