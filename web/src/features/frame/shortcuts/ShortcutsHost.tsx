// Shows the shortcuts window while it is open.
import { ShortcutsModal } from '../../../window/chunks';
import { PanelGuard } from '../../../kit/PanelGuard';
import { closeShortcuts, useShortcutsOpen } from './shortcutsOpen';

export function ShortcutsHost() {
  const open = useShortcutsOpen((state) => state.open);
  if (!open) return null;
  return (
    <PanelGuard название="Сочетания клавиш" приЗакрытии={closeShortcuts}>
      <ShortcutsModal onClose={closeShortcuts} />
    </PanelGuard>
  );
}
