// The strip above every screen that carries the service's banners. Its height is published as
// "--system-status-h" so that full-height layouts leave room for it.
import { useLayoutEffect, useRef, type ReactNode } from 'react';

export function TopRail({ children }: { children?: ReactNode }) {
  const rail = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const element = rail.current;
    if (!element) return;
    const root = document.documentElement;
    const publish = () => root.style.setProperty('--system-status-h', `${element.getBoundingClientRect().height}px`);
    publish();
    if (typeof ResizeObserver === 'function') {
      const observer = new ResizeObserver(publish);
      observer.observe(element);
      return () => observer.disconnect();
    }
    window.addEventListener('resize', publish);
    return () => window.removeEventListener('resize', publish);
  }, []);
  return (
    <div ref={rail} className="top-rail" data-top-rail="">
      {children}
    </div>
  );
}
