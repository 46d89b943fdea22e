// Loading placeholders: the spinner with its label, and grey skeletons in the shape of panels.
import './kit.css';
import { useEffect, useState } from 'react';

let lastShownAt = -Infinity;
const DEFER_MS = 150;
const RECENT_MS = 250;

/** Hidden for its first 150 ms, unless another placeholder was visible within the last 250 ms. */
function useDeferred(defer: boolean): boolean {
  const [shown, setShown] = useState(() => !defer || performance.now() - lastShownAt < RECENT_MS);
  useEffect(() => {
    if (shown) {
      lastShownAt = performance.now();
      const keep = setInterval(() => (lastShownAt = performance.now()), 100);
      return () => clearInterval(keep);
    }
    const timer = setTimeout(() => setShown(true), DEFER_MS);
    return () => clearTimeout(timer);
  }, [shown]);
  return shown;
}

export function SpinnerLoader({ label, size = 28, compact = false }: { label?: string; size?: number; compact?: boolean }) {
  const shown = useDeferred(true);
  return (
    <div className={`spinner-loader${compact ? ' compact' : ''}`} role="status" data-shown={shown ? '' : undefined}>
      <span className="spinner" style={{ width: size, height: size }} aria-hidden="true" />
      {label ? <span className="spinner-label">{label}</span> : <span className="sr-only">Загружаем…</span>}
    </div>
  );
}

const LINE_PATTERNS = [
  [62, 38],
  [84],
  [45, 70, 30],
  [76, 52],
];

export const chatSkeletonGroups = (viewportHeight: number): number => Math.min(40, Math.max(3, Math.ceil(viewportHeight / 64)));

export function ChatSkeleton({ label = 'Загружаем сообщения…', defer = false }: { label?: string; defer?: boolean }) {
  const shown = useDeferred(defer);
  const groups = chatSkeletonGroups(typeof window === 'undefined' ? 800 : window.innerHeight);
  return (
    <div className="chat-skeleton" role="status" aria-label={label} data-shown={shown ? '' : undefined}>
      <div className="chat-skeleton-rows">
        {Array.from({ length: groups }, (_, group) => (
          <div className="skeleton-group" key={group}>
            <span className="skeleton-face" />
            <div className="skeleton-lines">
              <span className="skeleton-bar name" />
              {LINE_PATTERNS[group % LINE_PATTERNS.length].map((width, line) => (
                <span className="skeleton-bar" key={line} style={{ width: `${width}%` }} />
              ))}
            </div>
          </div>
        ))}
      </div>
      <div className="skeleton-composer" />
    </div>
  );
}

export function ListSkeleton({ rows = 8, label = 'Загружаем…' }: { rows?: number; label?: string }) {
  return (
    <div className="list-skeleton" role="status" aria-label={label}>
      {Array.from({ length: rows }, (_, row) => (
        <div className="list-skeleton-row" key={row}>
          <span className="skeleton-face small" />
          <span className="skeleton-bar" style={{ width: `${40 + ((row * 23) % 45)}%` }} />
        </div>
      ))}
    </div>
  );
}
