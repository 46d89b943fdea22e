// "Что нового": a version's notes, either as the release's own items or as the updater's text.
import { useId } from 'react';
import { notesBlocks, releaseDate } from './notesLayout';

export type WhatsNewContent = { version: string; date?: string; items: readonly string[] } | { version: string; date?: string; text: string };

export function WhatsNewDialog({ content, onClose }: { content: WhatsNewContent; onClose: () => void }) {
  const titleId = useId();
  const date = content.date === undefined ? null : releaseDate(content.date);
  const blocks = 'items' in content ? [{ kind: 'list' as const, items: [...content.items] }] : notesBlocks(content.text);
  return (
    <div className="modal-scrim" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div className="modal whats-new" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <div className="modal-head">
          <h2 id={titleId}>Что нового</h2>
        </div>
        <p className="whats-new-version">
          <strong>QUORIN {content.version}</strong>
          {date ? <span> {date}</span> : null}
        </p>
        {blocks.map((block, index) =>
          block.kind === 'list' ? (
            <ul key={index}>
              {block.items.map((item, at) => (
                <li key={at}>{item}</li>
              ))}
            </ul>
          ) : (
            <p key={index}>{block.text}</p>
          ),
        )}
        <div className="modal-actions">
          <button type="button" autoFocus onClick={onClose}>
            Понятно
          </button>
        </div>
      </div>
    </div>
  );
}
