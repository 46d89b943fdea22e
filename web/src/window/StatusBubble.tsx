// The custom-status bubble: emoji, text and when it ends; the user's own can be changed or removed,
// and an empty one invites setting it.
import { PencilSimple, X } from '@phosphor-icons/react';
import type { Side } from '../kit/tooltipPlacement';
import { bubbleUntil } from './statusTimes';

interface Props {
  custom: { text: string; emoji?: string | null; until?: number | null } | null;
  onEdit?: () => void;
  onClear?: () => void;
  clearDisabled?: boolean;
  tipSide?: Side;
  подсказка?: string;
}

export function StatusBubble({ custom, onEdit, onClear, clearDisabled = false, tipSide = 'top', подсказка = 'Чем вы сейчас заняты?' }: Props) {
  if (!custom || (!custom.text && !custom.emoji)) {
    if (!onEdit) return null;
    return (
      <button type="button" className="status-bubble empty" aria-label={`Установить свой статус. ${подсказка}`} onClick={onEdit}>
        {подсказка}
      </button>
    );
  }
  return (
    <div className="status-bubble">
      {custom.emoji ? <span className="status-emoji">{custom.emoji}</span> : null}
      <span className="status-text">{custom.text}</span>
      {custom.until ? <span className="status-until">{bubbleUntil(custom.until)}</span> : null}
      {onEdit ? (
        <button type="button" className="icon-button" aria-label="Изменить свой статус" data-tip="Изменить свой статус" data-tip-side={tipSide} onClick={onEdit}>
          <PencilSimple size={14} />
        </button>
      ) : null}
      {onClear ? (
        <button type="button" className="icon-button" aria-label="Удалить свой статус" data-tip="Удалить свой статус" data-tip-side={tipSide} disabled={clearDisabled} onClick={onClear}>
          <X size={14} />
        </button>
      ) : null}
    </div>
  );
}
