// The action sheet of a message on touch devices: quick reactions in a row, then the menu in groups.
import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { pushLayer } from '../../../kit/layers';
import type { MenuItem } from '../../menus';
import * as store from '../../../store';
import type { Message } from '../../../store';
import { QUICK_REACTIONS } from './msgActions';

function groups(items: MenuItem[]): MenuItem[][] {
  const all: MenuItem[][] = [];
  for (const item of items) {
    if (all.length === 0 || item.sep || item.danger) all.push([]);
    all[all.length - 1].push(item);
  }
  return all;
}

export function ActionSheet({ title, items, message, onClose, onMoreReactions }: { title: string; items: MenuItem[]; message: Message; onClose: () => void; onMoreReactions: () => void }) {
  const sheet = useRef<HTMLDivElement>(null);
  useEffect(() => {
    sheet.current?.focus();
    return pushLayer(onClose);
  }, [onClose]);
  const shown = items.filter((item) => item.label !== 'Добавить реакцию');
  return createPortal(
    <div className="sheet-scrim" onClick={onClose}>
      <div ref={sheet} className="action-sheet" role="dialog" aria-label={title} tabIndex={-1} onClick={(event) => event.stopPropagation()}>
        <h3>{title}</h3>
        <div className="sheet-reactions">
          {QUICK_REACTIONS.map((emoji) => (
            <button key={emoji} type="button" aria-label={`Реакция ${emoji}`} onClick={() => (void store.toggleReaction(message.id, emoji), onClose())}>
              {emoji}
            </button>
          ))}
          <button type="button" onClick={() => (onMoreReactions(), onClose())}>
            Другие реакции
          </button>
        </div>
        {groups(shown).map((group, index) => (
          <div key={index} className="sheet-group">
            {group.map((item) => (
              <button key={item.label} type="button" className={item.danger ? 'danger' : undefined} onClick={() => (item.onClick?.(), onClose())}>
                {item.label}
              </button>
            ))}
          </div>
        ))}
      </div>
    </div>,
    document.body,
  );
}
