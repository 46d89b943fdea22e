// The in-game overlay page: the panel over this device's overlay settings, and a warning when they
// could not be kept beyond this run of the program.
import { useState } from 'react';
import { saveOverlaySettings, useOverlaySettings } from '../../../../services/desktop/overlaySettings';
import { OverlaySettingsPanel } from './OverlaySettingsPanel';
import './overlay.css';

export const OVERLAY_NOT_SAVED = 'Настройки действуют до перезапуска приложения: сохранить их на этом устройстве не удалось.';

export default function OverlayDesktopSettings() {
  const settings = useOverlaySettings();
  const [unsaved, setUnsaved] = useState(false);
  return (
    <div className="set-page">
      <OverlaySettingsPanel settings={settings} onChange={(next) => setUnsaved(!saveOverlaySettings(next))} />
      {unsaved ? (
        <p className="set-status" role="status">
          {OVERLAY_NOT_SAVED}
        </p>
      ) : null}
    </div>
  );
}
