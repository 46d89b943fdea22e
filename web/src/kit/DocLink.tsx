// A link to one of the service's documents: a new tab in a browser, the system browser through the
// shell inside the desktop client (which has no tabs).
import type { ReactNode } from 'react';
import { isDesktopShell } from '../services/bridge/nativeBridge';
import { openDocument } from '../services/desktop/desktopActions';

interface Props {
  href: string;
  className?: string;
  children: ReactNode;
}

export function DocLink({ href, className, children }: Props) {
  return (
    <a
      href={href}
      className={className}
      target="_blank"
      rel="noopener noreferrer"
      onClick={(event) => {
        if (!isDesktopShell()) return;
        event.preventDefault();
        openDocument(new URL(href, location.href).href);
      }}
    >
      {children}
    </a>
  );
}
