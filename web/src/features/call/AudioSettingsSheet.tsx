// The call's own settings button: the user settings window opened on its devices section, over
// the call, without leaving it.
import { PanelGuard } from '../../kit/PanelGuard';
import type { SessionUser } from '../../services/session/meRecord';
import { SettingsModal } from './chunks';

export function AudioSettingsSheet({ user, onClose }: { user: SessionUser; onClose: () => void }) {
  return (
    <PanelGuard название="Настройки звука" ждём="Открываем настройки звука…" приЗакрытии={onClose}>
      <SettingsModal user={user} section="devices" onClose={onClose} />
    </PanelGuard>
  );
}
