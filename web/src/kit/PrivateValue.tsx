// A private value (an address, a phone number) that streamer mode hides behind its label.
import './pieces.css';
import type { ReactNode } from 'react';
import { useStreamerMode } from '../services/cache/streamerMode';

interface Props {
  value: string | null | undefined;
  label: string;
  children?: ReactNode;
}

export function PrivateValue({ value, label, children }: Props) {
  const hidden = useStreamerMode((state) => state.enabled);
  if (!value) return null;
  if (hidden) return <span className="private-hidden">{`${label} скрыт${label === 'Почта' ? 'а' : 'о'} режимом стримера`}</span>;
  return <>{children ?? value}</>;
}
