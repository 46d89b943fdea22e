// Hidden text in a message body: revealed by a click, Enter or Space without reaching the row.
import { useState, type KeyboardEvent, type ReactNode, type SyntheticEvent } from 'react';

export function Spoiler({ children }: { children: ReactNode }) {
  const [open, setOpen] = useState(false);
  if (open) return <span className="md-spoiler open">{children}</span>;
  const reveal = (event: SyntheticEvent) => {
    event.stopPropagation();
    event.preventDefault();
    setOpen(true);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter' || event.key === ' ') reveal(event);
  };
  return (
    <span className="md-spoiler" role="button" tabIndex={0} aria-label="Показать скрытый текст" onClick={reveal} onKeyDown={onKeyDown}>
      <span className="md-spoiler-body" aria-hidden="true">
        {children}
      </span>
    </span>
  );
}
