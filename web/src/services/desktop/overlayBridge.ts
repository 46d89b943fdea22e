// Whether the main window's in-game overlay bridge failed to load: false at start, true once its
// module did not load; the overlay settings are offered only while it holds.
import { create } from 'zustand';

export const useOverlayBridge = create(() => ({ overlayBridgeFailed: false }));
export const markOverlayBridgeFailed = (): void => useOverlayBridge.setState({ overlayBridgeFailed: true });
