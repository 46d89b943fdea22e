// The custom status dialog while an opening is current; its code loads with the first opening.
import { PanelGuard } from '../../kit/PanelGuard';
import { closeCustomStatus, useCustomStatusOpening } from '../profile';
import { CustomStatusModalHost } from './chunks';

export function CustomStatusHost() {
  const open = useCustomStatusOpening((state) => state.opening !== null);
  if (!open) return null;
  return (
    <PanelGuard название="Статус" приЗакрытии={() => closeCustomStatus()} ждём="Открываем статус…">
      <CustomStatusModalHost />
    </PanelGuard>
  );
}
