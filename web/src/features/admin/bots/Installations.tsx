// "Установки и доступ": where the bot is installed, with what consent, and one installation's
// granted rights, its rights in a channel and the messages it sent there.
import { useState } from 'react';
import { BotReadStates } from './BotReadStates';
import { InstallationDetail } from './InstallationDetail';
import { agreed, guildOf } from './botSectionWords';
import { installationsSchema, type Installation } from './botSectionsWire';
import { Pager, usePagedBotRead } from './usePagedBotRead';

function InstallationRow({ install, onOpen }: { install: Installation; onOpen: () => void }) {
  return (
    <li className="admin-row">
      <span className="admin-row-main">
        <strong>{guildOf(install)}</strong>
        <span className="admin-muted">
          {install.active ? 'Установка и ключ не отозваны' : 'Доступ отключён'} · установил {install.installedBy}
        </span>
        <span className="admin-muted">Текущая версия установки: {install.version}.</span>
        <span className="admin-muted">
          Каналов: {install.channelIds.length}. Чтение сообщений: {agreed(install.readMessages)}. Прослушивание голоса: {agreed(install.listenVoice)}.
        </span>
        <span className="admin-muted">
          Вебхук: {install.endpointEnabled ? 'включён' : 'отключён'}
          {install.endpointVersion !== null ? ` · версия ключа ${install.endpointVersion}` : ''}
          {install.endpointOrigin !== null ? ` · ${install.endpointOrigin}` : ''}
        </span>
      </span>
      <button type="button" className="admin-button" onClick={onOpen}>
        Права и сообщения на этом сервере
      </button>
    </li>
  );
}

export function Installations({ appPath, botName }: { appPath: string; botName: string }) {
  const read = usePagedBotRead(`${appPath}/installations`, installationsSchema);
  const [open, setOpen] = useState<string | null>(null);
  const page = read.data;
  const detail = page?.items.find((item) => item.id === open) ?? null;
  return (
    <section aria-label="Установки и доступ">
      <h4>Установки и доступ</h4>
      <BotReadStates read={read}>
        {({ items }) => (
          <>
            {items.length === 0 ? <p className="admin-muted">Установок на этой странице нет.</p> : null}
            <ul className="admin-rows">
              {items.map((install) => (
                <InstallationRow key={install.id} install={install} onOpen={() => setOpen(install.id)} />
              ))}
            </ul>
          </>
        )}
      </BotReadStates>
      <Pager
        read={{
          ...read,
          setCursors: (next) => {
            setOpen(null);
            read.setCursors(next);
          },
        }}
      />
      {detail ? <InstallationDetail key={detail.id} appPath={appPath} install={detail} botName={botName} /> : null}
    </section>
  );
}
