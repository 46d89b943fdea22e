// A call-to-action button with a slowly turning halo; the halo turns only while it can be seen.
import { useRef, type ReactNode } from 'react';
import { useNearViewport } from './visibility';
import './kit.css';
import './pieces.css';

interface Props {
  children: ReactNode;
  onClick?: () => void;
  size?: 'md' | 'sm';
  className?: string;
}

export function GlowButton({ children, onClick, size = 'md', className }: Props) {
  const ref = useRef<HTMLButtonElement>(null);
  const near = useNearViewport(ref);
  return (
    <button ref={ref} type="button" className={`glow-button glow-${size}${className ? ` ${className}` : ''}`} data-glow-visible={near ? '' : undefined} onClick={onClick}>
      <span className="glow-halo" aria-hidden="true" />
      <span className="glow-label">{children}</span>
    </button>
  );
}
