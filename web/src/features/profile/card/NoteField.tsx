// The private note about a person: saved on Enter or when the field is left, one save at a time;
// a refused save puts the old note back and says why.
import { useEffect, useMemo, useRef, useState } from 'react';
import * as store from '../../../store';
import { captureNoteWriter, useNotes, ЗАМЕТКА_ДО } from '../../../store/people';

const COUNTER_FROM = 200;

export function NoteField({ personId, autoFocus = false }: { personId: string; autoFocus?: boolean }) {
  const note = useNotes((state) => state.заметки[personId] ?? null);
  const write = useMemo(() => captureNoteWriter(), []);
  const [draft, setDraft] = useState<string | null>(null);
  const [refusal, setRefusal] = useState<string | null>(null);
  const shown = draft ?? note ?? '';
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => void (mounted.current = false);
  }, []);
  const save = async () => {
    if (draft === null) return;
    setDraft(null);
    const result = await write(personId, draft);
    const text = result && !result.ok ? result.text : null;
    // A refusal that comes after the field is gone still has to reach the user.
    if (mounted.current) setRefusal(text);
    else if (text) store.showToast({ вид: 'служебное', тон: 'отказ', id: `note-${personId}`, authorName: 'Заметка не сохранилась', preview: text });
  };
  return (
    <label className="pc-note">
      <span className="pc-label">
        Заметка <small>видна только вам</small>
      </span>
      <textarea
        rows={2}
        autoFocus={autoFocus}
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
