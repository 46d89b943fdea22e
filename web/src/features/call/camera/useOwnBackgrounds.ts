// The account's own backgrounds on this device for the picker: read when it opens, when the window
// comes back and whenever the device's list changes, each with a picture address for its tile.
import { useCallback, useEffect, useState } from 'react';
import { useSession } from '../../../services/session/useSession';
import { loadCameraEngine, type OwnBackgroundStore } from '../../../store/voice';

export interface OwnTile {
  id: string;
  blob: Blob;
  url: string;
}

export interface OwnBackgrounds {
  tiles: OwnTile[];
  /** The list has been read at least once for this account. */
  loaded: boolean;
  failed: boolean;
  store: OwnBackgroundStore | null;
  supported: boolean;
  ownerId: string;
}

export function useOwnBackgrounds(): OwnBackgrounds {
  const ownerId = useSession((state) => state.user?.steamId64 ?? '');
  const [state, setState] = useState<Omit<OwnBackgrounds, 'ownerId'> & { owner: string }>({ tiles: [], loaded: false, failed: false, store: null, supported: false, owner: ownerId });
  const [version, setVersion] = useState(0);
  const reload = useCallback(() => setVersion((n) => n + 1), []);
  useEffect(() => {
    let live = true;
    let urls: string[] = [];
    void (async () => {
      const engine = await loadCameraEngine();
      if (!live) return;
      if (!engine || !ownerId) {
        setState({ tiles: [], loaded: true, failed: false, store: null, supported: engine?.backgroundsSupported() ?? false, owner: ownerId });
        return;
      }
      const supported = engine.backgroundsSupported();
      try {
        const records = await engine.ownBackgrounds.list(ownerId);
        if (!live) return;
        const tiles = records.map((record) => ({ id: record.id, blob: record.blob, url: URL.createObjectURL(record.blob) }));
        urls = tiles.map((tile) => tile.url);
        setState({ tiles, loaded: true, failed: false, store: engine.ownBackgrounds, supported, owner: ownerId });
      } catch {
        if (live) setState({ tiles: [], loaded: true, failed: true, store: engine.ownBackgrounds, supported, owner: ownerId });
      }
    })();
    return () => {
      live = false;
      for (const url of urls) URL.revokeObjectURL(url);
    };
  }, [ownerId, version]);
  const store = state.store;
  useEffect(() => {
    const unsubscribe = store?.subscribe(reload);
    const onVisible = () => document.visibilityState === 'visible' && reload();
    window.addEventListener('focus', reload);
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      unsubscribe?.();
      window.removeEventListener('focus', reload);
      document.removeEventListener('visibilitychange', onVisible);
    };
  }, [store, reload]);
  // Another account's list is never shown, not even for a moment.
  if (state.owner !== ownerId) return { tiles: [], loaded: false, failed: false, store: null, supported: state.supported, ownerId };
  return { tiles: state.tiles, loaded: state.loaded, failed: state.failed, store: state.store, supported: state.supported, ownerId };
}
