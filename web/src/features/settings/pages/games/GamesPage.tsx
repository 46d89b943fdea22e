// What friends see while the user plays: the state now, the switch over both sources, where the
// activity comes from and, in the desktop program, the games this computer has seen.
import { Eye, EyeSlash, PencilSimple, Plus, Trash } from '@phosphor-icons/react';
import { useEffect, useState } from 'react';
import { isDesktopShell } from '../../../../services/bridge/nativeBridge';
import { renameGame, removeCustomGame, setGameActivity, toggleHidden, useGameActivity, type GameActivitySettings } from '../../../../services/desktop/gameActivity';
import { refreshRunning, useDetectedGames } from '../../../../services/desktop/gameDetection';
import { iconReason, useGameIcons } from '../../../../services/desktop/gameIcons';
import { useSession } from '../../../../services/session/useSession';
import { Section, Switch } from '../parts';
import { saveSetting, useSettings } from '../settingSave';
import { AddGameDialog } from './AddGameDialog';
import { GameIcon } from './GameIcon';
import './games.css';

interface Row {
  exe: string;
  name: string;
  custom: boolean;
}

function rowsOf(settings: GameActivitySettings): Row[] {
  const rows: Row[] = settings.custom.map((game) => ({ exe: game.exe, name: game.name, custom: true }));
  for (const game of settings.seen) if (!rows.some((row) => row.exe === game.exe)) rows.push({ exe: game.exe, name: game.name, custom: false });
  return rows;
}

function StateLine({ hidden, showing, shell, steam }: { hidden: boolean; showing: boolean; shell: boolean; steam: boolean }) {
  const running = useDetectedGames((state) => state.games);
  const activity = useGameActivity();
  const visible = running.filter((game) => !activity.hidden.includes(game.exe));
  let value: string;
  if (hidden) value = 'Скрыто настройкой приватности';
  else if (!showing) value = 'Никто не видит, во что вы играете';
  else if (!shell) value = steam ? 'Показывается то, что видит Steam' : 'Определять нечем — Steam не привязан';
  else value = visible.length > 0 ? visible.map((game) => game.name).join(', ') : 'Сейчас ничего не найдено';
  return (
    <div className="set-card games-now" role="status">
      <span className="set-choice-label">Сейчас видно</span>
      <span className="games-now-value">
        {!hidden && showing && shell && visible[0] ? <GameIcon exe={visible[0].exe} /> : null}
        {value}
      </span>
    </div>
  );
}

function GameRow({ row, running, hidden }: { row: Row; running: boolean; hidden: boolean }) {
  const [editing, setEditing] = useState<string | null>(null);
  const reason = useGameIcons(() => iconReason(row.exe));
  return (
    <li className="games-row" data-hidden={hidden || undefined}>
      <GameIcon exe={row.exe} />
      <div className="games-row-text">
        {editing === null ? (
          <b>
            {row.name}
            {running ? <span className="games-live">сейчас</span> : null}
          </b>
        ) : (
          <form
            onSubmit={(event) => {
              event.preventDefault();
              renameGame(row.exe, editing);
              setEditing(null);
            }}
          >
            <input aria-label={`Название ${row.name}`} value={editing} maxLength={100} autoFocus onChange={(event) => setEditing(event.target.value)} onBlur={() => setEditing(null)} onKeyDown={(event) => event.key === 'Escape' && (event.stopPropagation(), setEditing(null))} />
          </form>
        )}
        <span className="games-exe">{row.exe}</span>
        {reason ? <span className="games-reason">Значок: {reason}</span> : null}
      </div>
      <button type="button" className="icon-button" aria-label={`Переименовать ${row.name}`} data-tip="Переименовать" onClick={() => setEditing(row.name)}>
        <PencilSimple size={16} />
      </button>
      {row.custom ? (
        <button type="button" className="icon-button" aria-label={`Убрать из списка ${row.name}`} data-tip="Убрать из списка" onClick={() => removeCustomGame(row.exe)}>
          <Trash size={16} />
        </button>
      ) : null}
      <button
        type="button"
        className="icon-button"
        role="switch"
        aria-checked={!hidden}
        aria-label={hidden ? `Показывать ${row.name}` : `Скрыть ${row.name}`}
        data-tip={hidden ? 'Скрыто — нажмите, чтобы показывать' : 'Показывается — нажмите, чтобы скрыть'}
        onClick={() => toggleHidden(row.exe)}
      >
        {hidden ? <EyeSlash size={18} /> : <Eye size={18} />}
      </button>
    </li>
  );
}

function LocalGames() {
  const activity = useGameActivity();
  const running = useDetectedGames((state) => state.games);
  const urls = useGameIcons((state) => state.urls);
  const [adding, setAdding] = useState(false);
  const rows = rowsOf(activity);
  const withIcon = rows.filter((row) => urls[row.exe]).length;
  return (
    <Section title="Игры на этом компьютере">
      <div className="games-head">
        {rows.length > 0 && withIcon < rows.length ? <span className="set-hint">значок есть у {withIcon} из {rows.length}</span> : <span />}
        <button type="button" className="button small" onClick={() => setAdding(true)}>
          <Plus size={14} aria-hidden="true" /> Добавить вручную
        </button>
      </div>
      {rows.length === 0 ? (
        <div className="set-card">
          <p className="set-foot">Пока ничего не найдено. Запустите игру — она появится здесь, и её можно будет скрыть по отдельности.</p>
          <p className="set-foot">Игра из другого лаунчера или программа, которой мы не знаем? Добавьте её вручную.</p>
        </div>
      ) : (
        <ul className="games-list">
          {rows.map((row) => (
            <GameRow key={row.exe} row={row} running={running.some((game) => game.exe === row.exe)} hidden={activity.hidden.includes(row.exe)} />
          ))}
        </ul>
      )}
      <p className="set-hint">Список программ не покидает ваш компьютер. Другие видят только название игры, которую вы разрешили показывать.</p>
      <p className="set-hint">Игру из Steam скрытие по одной не прячет. Чтобы вас не было видно за игрой нигде, выключите показ активности выше.</p>
      {adding ? <AddGameDialog onClose={() => setAdding(false)} /> : null}
    </Section>
  );
}

function sourceState(hidden: boolean, showing: boolean): string {
  return hidden ? 'скрыто приватностью' : showing ? 'включено' : 'выключено';
}

export default function GamesPage() {
  const settings = useSettings();
  const steam = useSession((state) => state.user?.provider === 'steam');
  const shell = isDesktopShell();
  const hidden = settings.hideActivity === true;
  const showing = settings.showGameActivity !== false;
  useEffect(() => {
    if (shell) void refreshRunning();
  }, [shell]);
  const toggle = (next: boolean) => {
    void saveSetting({ showGameActivity: next });
    if (shell) setGameActivity({ ...useGameActivity.getState(), enabled: next });
  };
  return (
    <div className="set-page games-page">
      <StateLine hidden={hidden} showing={showing} shell={shell} steam={steam} />
      <Switch label="Показывать, во что я играю" desc="Друзья видят название игры. Выключено — не показывается ничего, ни из Steam, ни с компьютера." on={showing} onToggle={toggle} />
      <Section title="Откуда берётся" hint="Выключатель выше управляет обоими сразу.">
        <dl className="games-sources">
          <dt>Steam</dt>
          <dd>{steam || hidden ? sourceState(hidden, showing) : 'вход не через Steam'}</dd>
          <dt>Этот компьютер</dt>
          <dd>{shell || hidden ? sourceState(hidden, showing) : 'только в приложении'}</dd>
        </dl>
        {hidden ? <p className="set-status">В разделе «Приватность» включено «Скрывать активность» — оно перекрывает всё на этой странице, и никакая игра не показывается.</p> : null}
      </Section>
      {shell ? <LocalGames /> : null}
    </div>
  );
}
