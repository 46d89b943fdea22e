// The optional words sent beside a forward or a shared profile, with an emoji button that inserts
// at the caret.
import { Smiley } from '@phosphor-icons/react';
import { useRef, useState } from 'react';
import { ReactionEmojiPicker } from '../emoji/ReactionEmojiPicker';

const COMMENT_MAX = 2000;

export function CommentField({ value, onChange, onEnter, readOnly = false }: { value: string; onChange: (value: string) => void; onEnter: () => void; readOnly?: boolean }) {
  const field = useRef<HTMLInputElement>(null);
  const [pickerAt, setPickerAt] = useState<{ x: number; y: number } | null>(null);
  const insert = (emoji: string) => {
    // A field keeps its selection while the picker has the focus.
    const from = field.current?.selectionStart ?? value.length;
    const to = field.current?.selectionEnd ?? from;
    const next = (value.slice(0, from) + emoji + value.slice(to)).slice(0, COMMENT_MAX);
    onChange(next);
    const at = Math.min(from + emoji.length, next.length);
    requestAnimationFrame(() => {
      field.current?.focus();
      field.current?.setSelectionRange(at, at);
    });
  };
  return (
    <span className="forward-comment-box">
      <input
        ref={field}
        className="forward-comment"
        aria-label="Добавить сообщение (необязательно)"
        placeholder="Добавить сообщение (необязательно)"
        maxLength={COMMENT_MAX}
        value={value}
        readOnly={readOnly}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== 'Enter') return;
          event.preventDefault();
          onEnter();
        }}
      />
      <button
        type="button"
        className="icon-button forward-emoji"
        aria-label="Выбрать эмодзи"
        data-tip="Выбрать эмодзи"
        disabled={readOnly}
        onClick={(event) => {
          const rect = event.currentTarget.getBoundingClientRect();
          setPickerAt({ x: rect.left, y: rect.top - 4 });
        }}
      >
        <Smiley size={20} aria-hidden="true" />
      </button>
      {pickerAt ? <ReactionEmojiPicker at={pickerAt} guildId={null} onPick={insert} onClose={() => setPickerAt(null)} /> : null}
    </span>
  );
}
