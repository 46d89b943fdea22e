// The popover's note button: its tooltip shows the start of the note, and it opens the note field
// just below it.
import { NotePencil } from '@phosphor-icons/react';
import { useState } from 'react';
import { useNotes } from '../../../store/people';
import { NoteField } from './NoteField';

const TIP_CHARS = 60;

export const noteTip = (note: string | null): string => (note ? `Заметка: ${note.slice(0, TIP_CHARS)}…` : 'Добавить заметку');

export function NoteButton({ personId }: { personId: string }) {
  const note = useNotes((state) => state.заметки[personId] ?? null);
  const [open, setOpen] = useState(false);
  return (
    <div className="pc-note-pop">
      <button type="button" className="icon-button pc-icon-action" aria-label={noteTip(note)} data-tip={noteTip(note)} aria-expanded={open} onClick={() => setOpen(!open)}>
        <NotePencil size={18} aria-hidden="true" />
      </button>
      {open ? (
        <div className="pc-note-panel" role="group" aria-label="Заметка">
          <NoteField personId={personId} autoFocus />
        </div>
      ) : null}
    </div>
  );
}
