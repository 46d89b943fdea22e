import { useEffect, useState } from 'react';
import type { LoadedPage } from '../features/site/publicPageOf';

/** A public page drawn inside the application (after the router decided the landing was not for a stranger). */
export function PublicScreen() {
  const [loaded, setLoaded] = useState<LoadedPage | null>(null);
  const [failure, setFailure] = useState<unknown>(null);
  useEffect(() => {
    let live = true;
    const path = location.pathname;
    Promise.all([import('../features/site/publicPageOf'), import('../features/site/pageMeta')])
      .then(async ([{ loadPublicPage }, { applyPageMeta }]) => {
        const page = await loadPublicPage(path);
        if (!live) return;
        applyPageMeta(path);
        setLoaded(page);
      })
      .catch((error: unknown) => live && setFailure(error));
    return () => {
      live = false;
    };
  }, []);
  // The frame's crash screen takes a page that could not load.
  if (failure) throw failure;
  if (!loaded) return null;
  const { Page, props } = loaded;
  return <Page {...props} />;
}
