// Copying a text with a short "copied" mark on the control that asked; a refused clipboard goes to
// the caller's own note.
import { useEffect, useRef, useState } from 'react';

const COPIED_MS = 2000;

export function useCopied(): { copied: string | null; copy: (key: string, text: string, onFail: () => void) => void } {
  const [copied, setCopied] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  const copy = (key: string, text: string, onFail: () => void) => {
    navigator.clipboard.writeText(text).then(() => {
      setCopied(key);
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopied(null), COPIED_MS);
    }, onFail);
  };
  return { copied, copy };
}
