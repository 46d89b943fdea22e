import './kit.css';
import { useState } from 'react';
import { initials, presenceDot, seededColour } from './avatarLook';
import { cosmeticHues, FRAME_MIN_SIZE } from './cosmeticLook';
import { PRESENCE_NAMES, type PresenceStatus } from './presence';
import { resolveApiUrlMaybe } from '../services/api/serviceOrigins';

export interface AvatarProps {
  name: string;
  seed?: string;
  src?: string | null;
  size?: number;
  presence?: PresenceStatus | null;
  печатает?: boolean;
  /** The decorative frame's key; drawn from 26 px up. */
  рамка?: string | null;
}

export function PresenceDot({ status, typing = false, size }: { status: PresenceStatus; typing?: boolean; size: number }) {
  const { dot, ring, offset } = presenceDot(size);
  return (
    <span
      className={`presence-dot presence-${status}`}
      data-typing={typing ? '' : undefined}
      role="img"
      aria-label={PRESENCE_NAMES[status]}
      style={{ width: dot, height: dot, borderWidth: ring, right: offset - ring, bottom: offset - ring }}
    >
      {typing ? (
        <>
          <i />
          <i />
          <i />
        </>
      ) : null}
    </span>
  );
}

/** A picture, or the initials on the seeded colour when there is none or it fails to load. */
export function Avatar({ name, seed, src, size = 40, presence, печатает = false, рамка = null }: AvatarProps) {
  const [failed, setFailed] = useState<string | null>(null);
  const picture = src && failed !== src ? src : null;
  const letters = initials(name);
  const two = letters.length > 1 && letters !== '?';
  const frame = size >= FRAME_MIN_SIZE ? cosmeticHues(рамка) : null;
  return (
    <span className="avatar" style={{ width: size, height: size }}>
      <span
        className="avatar-face"
        style={{
          background: picture ? undefined : seededColour(seed ?? name),
          fontSize: Math.round(size * (two ? 0.4 : 0.46)),
          letterSpacing: two ? (size < 26 ? '-0.04em' : '-0.02em') : undefined,
        }}
        aria-hidden="true"
      >
        {picture ? <img src={resolveApiUrlMaybe(picture)} alt="" loading="lazy" decoding="async" draggable={false} onError={() => setFailed(picture)} /> : letters}
      </span>
      {frame ? <span className="avatar-frame" data-frame={рамка ?? undefined} style={{ ['--frame-hue-a' as string]: frame[0], ['--frame-hue-b' as string]: frame[1] }} aria-hidden="true" /> : null}
      {presence ? <PresenceDot status={presence} typing={печатает} size={size} /> : null}
    </span>
  );
}
