// A link to one of the service's documents: a new tab in a browser, the system browser through the
// shell inside the desktop client (which has no tabs).
import type { ReactNode } from 'react';
import { publicPageUrl } from '../services/api/serviceOrigins';
import { isDesktopShell } from '../services/bridge/nativeBridge';
import { openDocument } from '../services/desktop/desktopActions';

interface Props {
  href: string;
  className?: string;
  children: ReactNode;
}

export function DocLink({ href, className, children }: Props) {
  // The shell's own page lives on its private scheme: a path means the service's web origin.
  const address = href.startsWith('/') ? publicPageUrl(href) : href;
  return (
    <a
      href={address}
      className={className}
      target="_blank"
      rel="noopener noreferrer"
      onClick={(event) => {
        if (!isDesktopShell()) return;
        event.preventDefault();
        openDocument(address);
      }}
    >
      {children}
    </a>
  );
}
