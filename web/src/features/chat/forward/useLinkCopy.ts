// "Копировать" of a shared profile: a clipboard that refuses or does not answer within 10 s leaves
// the link in a selected field to copy by hand.
import { useEffect, useRef, useState } from 'react';

const SHOWN_MS = 2000;
const CLIPBOARD_LIMIT_MS = 10_000;

export function useLinkCopy(link: string | null) {
  const [status, setStatus] = useState<string | null>(null);
  const [fieldShown, setFieldShown] = useState(false);
  const [busy, setBusy] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => void (live.current = false);
  }, []);
  useEffect(() => {
    if (!fieldShown) return;
    field.current?.focus();
    field.current?.select();
  }, [fieldShown, status]);

  const run = async () => {
    if (!link || busy) return;
    setBusy(true);
    let timer: ReturnType<typeof setTimeout> | undefined;
    const outcome = await Promise.race([
      Promise.resolve()
        .then(() => navigator.clipboard.writeText(link))
        .then(
          () => 'copied' as const,
          () => 'failed' as const,
        ),
      new Promise<'silent'>((resolve) => (timer = setTimeout(() => resolve('silent'), CLIPBOARD_LIMIT_MS))),
    ]);
    clearTimeout(timer);
    if (!live.current) return;
    setBusy(false);
    if (outcome === 'copied') {
      setStatus('Ссылка на профиль скопирована');
      setTimeout(() => live.current && setStatus((current) => (current === 'Ссылка на профиль скопирована' ? null : current)), SHOWN_MS);
      return;
    }
    setStatus(outcome === 'silent' ? 'Буфер обмена не ответил. Скопируйте ссылку из поля вручную.' : 'Не удалось скопировать. Скопируйте ссылку из поля вручную.');
    setFieldShown(true);
  };
  return { status, fieldShown, busy, field, run };
}
