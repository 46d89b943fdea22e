// Choosing a game for one widget: own games first, then the catalogue, filtered as one types; a
// name found nowhere can be added as one's own game.
import { useMemo, useState } from 'react';
import { Modal } from '../../../kit/Modal';
import { useGameActivity } from '../../../services/desktop/gameActivity';
import type { ProfileWidget } from '../../../shared/profileWidgets';
import { cleanGameName, gameCandidates, localGameId, WIDGET_TITLES, type Game } from './widgetGames';

const PAGE = 40;
const OWN_MAX = 200;

export function GamePicker({ widget, onPick, onClose }: { widget: ProfileWidget; onPick(game: Game): void; onClose(): void }) {
  const custom = useGameActivity((state) => state.custom);
  const seen = useGameActivity((state) => state.seen);
  const candidates = useMemo(() => gameCandidates([...custom.slice(0, OWN_MAX), ...seen.slice(0, OWN_MAX)]), [custom, seen]);
  const [query, setQuery] = useState('');
  const [shownCount, setShownCount] = useState(PAGE);
  const cleaned = cleanGameName(query);
  const needle = cleaned.toLowerCase();
  const taken = (game: Game) => widget.games.some((one) => one.appId === game.appId || one.name.toLowerCase() === game.name.toLowerCase());
  const found = candidates.filter((game) => !taken(game) && game.name.toLowerCase().includes(needle));
  const known = (name: string) => candidates.some((game) => game.name.toLowerCase() === name) || widget.games.some((game) => game.name.toLowerCase() === name);
  const ownEntry = cleaned.length >= 2 && !known(needle) ? { appId: localGameId(cleaned), name: cleaned } : null;
  const left = found.length - shownCount;
  return (
    <Modal title={`Выбрать игру · ${WIDGET_TITLES[widget.type]}`} onClose={onClose} className="pe-game-picker">
      <input
        className="pe-inline"
        aria-label="Найти игру"
        placeholder="Найти игру или ввести название"
        maxLength={80}
        value={query}
        onChange={(event) => {
          setQuery(event.target.value);
          setShownCount(PAGE);
        }}
      />
      <p className="pe-muted">Ваши зарегистрированные игры и каталог QUORIN</p>
      <ul className="pe-game-list">
        {ownEntry ? (
          <li>
            <button type="button" className="pe-game-row" onClick={() => onPick(ownEntry)}>
              <strong>{`Добавить «${ownEntry.name}»`}</strong>
              <small>Своя игра — будет видна в вашем профиле</small>
            </button>
          </li>
        ) : null}
        {found.slice(0, shownCount).map((game) => (
          <li key={game.appId}>
            <button type="button" className="pe-game-row" onClick={() => onPick({ appId: game.appId, name: game.name })}>
              <strong>{game.name}</strong>
              {game.own ? <small>Из ваших игр</small> : null}
            </button>
          </li>
        ))}
      </ul>
      {found.length === 0 && !ownEntry ? <p className="pe-muted">Введите название игры.</p> : null}
      {left > 0 ? <button type="button" className="button subtle" onClick={() => setShownCount((count) => count + PAGE)}>{`Показать ещё ${Math.min(PAGE, left)}`}</button> : null}
    </Modal>
  );
}
