// Folding the styles column away so that only the card is left: the editor keeps whether it is
// folded and tells its dialog, which narrows to the card.
import { useId, useState, type ReactNode } from 'react';

export function useStylesFold(): { folded: boolean; stylesId: string; button: ReactNode } {
  const [folded, setFolded] = useState(false);
  const stylesId = useId();
  const button = (
    <div className="pe-fold-row">
      <button type="button" className="button subtle" aria-expanded={!folded} aria-controls={stylesId} onClick={() => setFolded((now) => !now)}>
        {folded ? 'Показать стили' : 'Скрыть стили'}
      </button>
    </div>
  );
  return { folded, stylesId, button };
}
