// The card frame of a collection: its accent edge and its two particle kinds in the four corners,
// one kind along the top and the other along the bottom.
import type { CSSProperties } from 'react';
import type { Collection } from '../../../shared/looks';

const CORNERS = ['верх-лево', 'верх-право', 'низ-лево', 'низ-право'] as const;

export function FrameLayer({ collection }: { collection: Collection }) {
  return (
    <div className="pc-frame" style={{ '--pc-акцент': collection.акцент } as CSSProperties} data-profile-frame={collection.ключ} aria-hidden="true">
      {CORNERS.map((corner, index) => (
        <span key={corner} className="pc-particle pc-corner" data-corner={corner} data-look={index < 2 ? 0 : 1} />
      ))}
    </div>
  );
}
