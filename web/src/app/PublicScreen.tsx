import { useEffect, useRef } from 'react';
import { guidePath, legalKind, normalisePath, type PublicMode } from '../services/router/publicPaths';

/** A public page drawn inside the application (after the router decided the landing was not for a stranger). */
export function PublicScreen() {
  const host = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const path = normalisePath(location.pathname);
    const mode: PublicMode =
      path === '/pricing' ? 'pricing' : path === '/download' ? 'download' : legalKind(path) ? 'legal' : guidePath(path) ? 'guide' : 'landing';
    void import('../features/site/renderPublicPage').then(({ renderPublicPage }) => {
      if (host.current) renderPublicPage(mode, legalKind(path) ?? guidePath(path), host.current);
    });
  }, []);
  return <div ref={host} />;
}
