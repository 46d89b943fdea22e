// The editor's game board: up to four widgets, each of its own type, with games picked, moved and
// removed; the board is written back as the settings text ("" when it is empty).
import { ArrowDown, ArrowUp, Trash, X } from '@phosphor-icons/react';
import { useState } from 'react';
import { gameArtSources } from '../../../kit/gameArt';
import { PROFILE_WIDGET_TYPES, parseProfileWidgets, type ProfileWidget, type ProfileWidgetType } from '../../../shared/profileWidgets';
import { GamePicker } from './GamePicker';
import { boardText, BOARD_MAX, moved, widgetLimit, withGame, WIDGET_TITLES } from './widgetGames';

const initials = (name: string) => name.split(/\s+/).filter(Boolean).slice(0, 2).map((word) => word[0]).join('').toUpperCase();

/** The portrait art over the name's initials, which show until it loads or where there is none. */
function GameCover({ game }: { game: { appId: string; name: string } }) {
  const [shown, setShown] = useState<'loading' | 'loaded' | 'none'>('loading');
  const source = game.appId.startsWith('local:') ? null : gameArtSources(game, 'portrait')[0];
  return (
    <span className="pe-game-cover" aria-hidden="true">
      {shown !== 'loaded' ? initials(game.name) : null}
      {source && shown !== 'none' ? <img src={source} alt="" loading="lazy" hidden={shown !== 'loaded'} onLoad={() => setShown('loaded')} onError={() => setShown('none')} /> : null}
    </span>
  );
}

export function WidgetBoard({ value, onChange }: { value: string; onChange(text: string): void }) {
  const widgets = parseProfileWidgets(value) ?? [];
  const [picking, setPicking] = useState<ProfileWidgetType | null>(null);
  const [adding, setAdding] = useState(false);
  const write = (next: readonly ProfileWidget[]) => onChange(boardText(next));
  const free = PROFILE_WIDGET_TYPES.filter((type) => !widgets.some((widget) => widget.type === type));
  const add = (type: ProfileWidgetType) => {
    setAdding(false);
    write([...widgets, { type, games: [] }]);
    setPicking(type);
  };
  const typeTiles = (
    <div className="pe-chips">
      {free.map((type) => (
        <button key={type} type="button" className="pe-chip" onClick={() => add(type)}>{WIDGET_TITLES[type]}</button>
      ))}
    </div>
  );
  const picked = picking ? widgets.find((widget) => widget.type === picking) : undefined;
  return (
    <section className="pe-board" aria-label="Ваши виджеты">
      <h4>Ваши виджеты</h4>
      {widgets.length === 0 ? (
        <div className="pe-empty">
          <strong>Расскажите, во что любите играть</strong>
          <span className="pe-muted">Добавьте виджет, выберите игры и расположите их в удобном порядке.</span>
          {typeTiles}
        </div>
      ) : (
        <>
          {widgets.map((widget, index) => (
            <article key={widget.type} className="pe-widget" aria-label={WIDGET_TITLES[widget.type]}>
              <header>
                <strong>{WIDGET_TITLES[widget.type]}</strong>
                <button type="button" className="icon-button" aria-label="Переместить выше" disabled={index === 0} onClick={() => write(moved(widgets, index, -1))}><ArrowUp size={14} aria-hidden /></button>
                <button type="button" className="icon-button" aria-label="Переместить ниже" disabled={index === widgets.length - 1} onClick={() => write(moved(widgets, index, 1))}><ArrowDown size={14} aria-hidden /></button>
                <button type="button" className="icon-button" aria-label="Удалить виджет" onClick={() => write(widgets.filter((one) => one !== widget))}><Trash size={14} aria-hidden /></button>
              </header>
              {widget.games.length === 0 ? <p className="pe-muted">Добавьте игру. Пустой виджет виден только вам и не показывается в профиле.</p> : null}
              <ul className="pe-widget-games">
                {widget.games.map((game) => (
                  <li key={game.appId}>
                    <GameCover game={game} />
                    <span>{game.name}</span>
                    <button type="button" className="icon-button" aria-label={`Убрать игру ${game.name}`} onClick={() => write(widgets.map((one) => (one === widget ? { ...one, games: one.games.filter((other) => other !== game) } : one)))}>
                      <X size={12} aria-hidden />
                    </button>
                  </li>
                ))}
              </ul>
              {widget.games.length < widgetLimit(widget.type) ? <button type="button" className="button subtle" onClick={() => setPicking(widget.type)}>Выбрать игру</button> : null}
            </article>
          ))}
          {widgets.length < BOARD_MAX ? (adding ? typeTiles : <button type="button" className="button" onClick={() => setAdding(true)}>Добавить виджет</button>) : null}
        </>
      )}
      {picked ? (
        <GamePicker
          widget={picked}
          onPick={(game) => {
            write(widgets.map((one) => (one === picked ? withGame(one, game) : one)));
            setPicking(null);
          }}
          onClose={() => setPicking(null)}
        />
      ) : null}
    </section>
  );
}
