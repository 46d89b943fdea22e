// "Команды": what the bot's program registered, read on opening.
import { useCallback, useEffect, useState } from 'react';
import { ownerCommandsSchema, type OwnerCommands } from '../../../shared/wire/bots';
import { botPath, botPortalData } from '../../chat';
import type { TabProps } from './AppView';
import { optionsLine } from './portalRules';
import { StatusBar } from './StatusBar';
import { usePortalAction } from './usePortalAction';

export function CommandsTab({ app }: TabProps) {
  const [commands, setCommands] = useState<OwnerCommands | null>(null);
  const action = usePortalAction();
  const { run } = action;
  const load = useCallback(() => {
    run(async (signal, isCurrent) => {
      const answer = await botPortalData(ownerCommandsSchema, `${botPath(app.id)}/commands`, 'GET', undefined, signal);
      if (isCurrent()) setCommands(answer);
    });
  }, [run, app.id]);
  useEffect(load, [load]);
  return (
    <div className="dev-tab-body">
      <section className="dev-box dev-section">
        <h4>Команды</h4>
        <p className="dev-hint">Их регистрирует программа бота через API, а люди вызывают через «/» в канале. Здесь — то, что зарегистрировано сейчас.</p>
        {commands && commands.items.length > 0 ? (
          <ul className="dev-commands">
            {commands.items.map((command) => (
              <li key={command.name}>
                <span className="dev-mono">/{command.name}</span> {command.description}
                {command.options.length > 0 ? <div className="dev-hint">{optionsLine(command)}</div> : null}
              </li>
            ))}
          </ul>
        ) : null}
        {commands && commands.items.length === 0 ? (
          <div>
            <p>Команд пока нет.</p>
            <p className="dev-hint">
              Программа регистрирует их одним запросом: <span className="dev-mono">PUT /api/bot/v1/commands</span> с токеном бота — до 100 команд, у каждой имя, описание и до 25 параметров.
            </p>
          </div>
        ) : null}
        {action.error ? (
          <button type="button" className="dev-button" onClick={load}>
            Повторить
          </button>
        ) : null}
      </section>
      <StatusBar error={action.error} loading={action.busy ? 'Загружаем команды…' : null} />
    </div>
  );
}
