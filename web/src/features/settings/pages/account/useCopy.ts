// One copy to the clipboard at a time across the page, with "Скопировано" for a while after it.
import { useEffect, useState } from 'react';
import { releaseClipboard, takeClipboard } from '../../../../store/session';

export function useCopy(copiedMs: number, failedText: string) {
  const [status, setStatus] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    if (status !== 'Скопировано') return;
    const timer = setTimeout(() => setStatus(null), copiedMs);
    return () => clearTimeout(timer);
  }, [status, copiedMs]);

  async function copy(text: string) {
    if (!takeClipboard()) return setStatus('Предыдущее копирование ещё выполняется.');
    setBusy(true);
    try {
      await navigator.clipboard.writeText(text);
      setStatus('Скопировано');
    } catch {
      setStatus(failedText);
    } finally {
      releaseClipboard();
      setBusy(false);
    }
  }

  return { status, busy, copy };
}
