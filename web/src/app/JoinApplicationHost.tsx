// The application window while the store names a server to apply to.
import { PanelGuard } from '../kit/PanelGuard';
import * as store from '../store';
import { JoinApplication } from './chunkTable';

export function JoinApplicationHost() {
  const request = store.useApp((state) => state.заявкаНаВход);
  if (!request) return null;
  return (
    <PanelGuard название="Заявка на вступление" приЗакрытии={store.закрытьЗаявкуНаВход}>
      <JoinApplication key={request.guildId} guildId={request.guildId} code={request.code} onClose={store.закрытьЗаявкуНаВход} />
    </PanelGuard>
  );
}
