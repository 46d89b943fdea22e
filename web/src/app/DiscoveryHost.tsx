// The directory while the store has it open, and the welcome of the server the store names.
import { PanelGuard } from '../kit/PanelGuard';
import * as store from '../store';
import { GuildWelcome, ServerDiscovery } from './chunkTable';

const closeDirectory = () => store.открытьКаталог(false);

export function DiscoveryHost() {
  const open = store.useApp((state) => state.каталогОткрыт);
  const welcome = store.useApp((state) => state.знакомство);
  return (
    <>
      {open ? (
        <PanelGuard название="Каталог серверов" приЗакрытии={closeDirectory}>
          <ServerDiscovery onClose={closeDirectory} />
        </PanelGuard>
      ) : null}
      {welcome ? (
        <PanelGuard название="Приветствие сервера" приЗакрытии={store.закрытьЗнакомство} ждём={null}>
          <GuildWelcome key={welcome} guildId={welcome} onClose={store.закрытьЗнакомство} />
        </PanelGuard>
      ) : null}
    </>
  );
}
