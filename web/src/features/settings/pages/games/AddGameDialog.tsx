// "Что сейчас запущено": the programs the watcher sees, filtered by a search, and a typed executable
// name for a game that is not running now.
import { useEffect, useState } from 'react';
import { Modal } from '../../../../kit/Modal';
import { addCustomGame, normaliseExeInput } from '../../../../services/desktop/gameActivity';
import { listRunning, type RunningProgram } from '../../../../services/desktop/gameDetection';

function TypedName({ onAdd }: { onAdd: (exe: string) => void }) {
  const [typed, setTyped] = useState('');
  const exe = normaliseExeInput(typed);
  const hint = typed.trim() === '' ? 'Имя видно в Диспетчере задач, вкладка «Подробности»' : exe ? `Будем узнавать по ${exe}` : 'Не похоже на имя программы — нужен файл .exe, не ярлык';
  return (
    <form
      className="games-typed"
      onSubmit={(event) => {
        event.preventDefault();
        if (exe) onAdd(exe);
      }}
    >
      <label htmlFor="games-typed-exe">Нет в списке? Впишите имя файла игры</label>
      <div className="games-typed-row">
        <input id="games-typed-exe" placeholder="NBA2K26.exe" value={typed} maxLength={300} aria-describedby="games-typed-hint" onChange={(event) => setTyped(event.target.value)} />
        <button type="submit" className="button" disabled={!exe}>
          Добавить
        </button>
      </div>
      <p id="games-typed-hint" className={`set-hint${typed.trim() !== '' && !exe ? ' warn' : ''}`}>
        {hint}
      </p>
    </form>
  );
}

export function AddGameDialog({ onClose }: { onClose: () => void }) {
  const [running, setRunning] = useState<RunningProgram[] | null>(null);
  const [query, setQuery] = useState('');
  useEffect(() => {
    let live = true;
    void listRunning().then((list) => live && setRunning(list));
    return () => {
      live = false;
    };
  }, []);
  const needle = query.trim().toLowerCase();
  const shown = (running ?? []).filter((program) => !needle || program.title.toLowerCase().includes(needle) || program.exe.includes(needle));
  const add = (exe: string, title?: string) => {
    addCustomGame(exe, title);
    onClose();
  };
  return (
    <Modal title="Что сейчас запущено" onClose={onClose} фокусСначала="поле">
      <div className="games-dialog">
        <input type="search" placeholder="Найти программу" aria-label="Найти программу" value={query} onChange={(event) => setQuery(event.target.value)} />
        {running === null ? (
          <p className="set-hint" role="status">
            Смотрим, что открыто…
          </p>
        ) : shown.length === 0 ? (
          <p className="set-hint">{running.length === 0 ? 'Нечего добавить — откройте игру и загляните сюда.' : 'Ничего не нашлось.'}</p>
        ) : (
          <ul className="games-running">
            {shown.map((program) => (
              <li key={program.exe}>
                <button type="button" className="games-running-item" onClick={() => add(program.exe, program.title)}>
                  <b>{program.title || program.exe}</b>
                  <span>{program.exe}</span>
                </button>
              </li>
            ))}
          </ul>
        )}
        <TypedName onAdd={(exe) => add(exe)} />
      </div>
    </Modal>
  );
}
