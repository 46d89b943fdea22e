// A dialog's draft over the value it opened with, and the one save that may run for it: an answer
// that comes after a reset, a newer save or a change of session leaves the dialog alone.
import { useRef, useState } from 'react';
import { captureSessionOwner } from '../../../services/session/useSession';

export function useDraftSave<T>(current: T) {
  const [base, setBase] = useState(current);
  const [draft, setDraft] = useState(current);
  const [refusal, setRefusal] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const attempt = useRef(0);
  const reset = () => {
    attempt.current += 1;
    setSaving(false);
    setBase(current);
    setDraft(current);
    setRefusal(null);
  };
  /** Starts a save; the check it returns says whether an answer still belongs to this dialog. */
  const begin = () => {
    const mine = ++attempt.current;
    const isCurrent = captureSessionOwner();
    setSaving(true);
    setRefusal(null);
    return () => mine === attempt.current && isCurrent();
  };
  return { base, setBase, draft, setDraft, refusal, setRefusal, saving, setSaving, reset, begin };
}
