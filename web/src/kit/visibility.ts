// Whether anyone can see a piece of the page: the document is visible, the page is in the
// foreground, and an element is near the viewport. Animated avatars, stickers, emoji and halos
// pause when any of these is false.
import { useEffect, useState, useSyncExternalStore, type RefObject } from 'react';
import { inBackground, onBackgroundChange } from './pageBackground';

function subscribeVisibility(listener: () => void): () => void {
  document.addEventListener('visibilitychange', listener);
  return () => document.removeEventListener('visibilitychange', listener);
}

export const useDocumentVisible = (): boolean => useSyncExternalStore(subscribeVisibility, () => document.visibilityState !== 'hidden', () => true);

export const usePageForeground = (): boolean => useSyncExternalStore(onBackgroundChange, () => !inBackground(), () => true);

// One observer for the whole page; half a screen of margin above and below counts as near.
let observer: IntersectionObserver | null = null;
const watchers = new Map<Element, (near: boolean) => void>();

function shared(): IntersectionObserver | null {
  if (observer || typeof IntersectionObserver !== 'function') return observer;
  observer = new IntersectionObserver((entries) => entries.forEach((entry) => watchers.get(entry.target)?.(entry.isIntersecting)), { rootMargin: '50% 0px' });
  return observer;
}

export function watchNearViewport(element: Element, onChange: (near: boolean) => void): () => void {
  const watcher = shared();
  // Without the observer everything counts as near, so nothing stays frozen for ever.
  if (!watcher) {
    onChange(true);
    return () => undefined;
  }
  watchers.set(element, onChange);
  watcher.observe(element);
  return () => {
    watchers.delete(element);
    watcher.unobserve(element);
  };
}

export function useNearViewport(ref: RefObject<Element | null>): boolean {
  const [near, setNear] = useState(false);
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    return watchNearViewport(element, setNear);
  }, [ref]);
  return near;
}
