// The private note about a person: saved on Enter or when the field is left, one save at a time;
// a refused save puts the old note back and says why.
import { useMemo, useState } from 'react';
import { captureNoteWriter, useNotes, ЗАМЕТКА_ДО } from '../../../store/people';

const COUNTER_FROM = 200;

export function NoteField({ personId }: { personId: string }) {
  const note = useNotes((state) => state.заметки[personId] ?? null);
  const write = useMemo(() => captureNoteWriter(), []);
  const [draft, setDraft] = useState<string | null>(null);
  const [refusal, setRefusal] = useState<string | null>(null);
  const shown = draft ?? note ?? '';
  const save = async () => {
    if (draft === null) return;
    setDraft(null);
    const result = await write(personId, draft);
    setRefusal(result && !result.ok ? result.text : null);
  };
  return (
    <label className="pc-note">
      <span className="pc-label">
        Заметка <small>видна только вам</small>
      </span>
      <textarea
        rows={2}
        maxLength={ЗАМЕТКА_ДО}
        placeholder="Нажмите, чтобы добавить заметку"
        value={shown}
        onChange={(event) => setDraft(event.target.value)}
        onBlur={() => void save()}
        onKeyDown={(event) => {
          if (event.key !== 'Enter' || event.shiftKey) return;
          event.preventDefault();
          void save();
        }}
      />
      {shown.length >= COUNTER_FROM ? <small className="pc-counter">{`${shown.length}/${ЗАМЕТКА_ДО}`}</small> : null}
      {refusal ? (
        <small className="pc-refusal" role="alert">
          {refusal}
        </small>
      ) : null}
    </label>
  );
}
