// "Нет доступа к микрофону": shown while the browser denies the microphone or the call found it
// blocked, until the user puts it off; a change of the permission shows it again.
import { useState } from 'react';
import { Modal } from '../../../kit/Modal';
import { usePermissionState } from '../../../kit/usePermissionState';
import { isDesktopShell } from '../../../services/bridge/nativeBridge';
import { resetMicrophone } from '../../../services/desktop/desktopActions';
import { permissionText, type PermissionState } from '../../../services/refusals/captureRefusalTexts';
import { useVoice } from '../../../store/voice';

const SILENT = 'Окно доступа не появилось — браузер отверг запрос молча. Только через замок.';

export function MicBlockedNotice() {
  const blocked = useVoice((state) => state.micBlocked);
  const permission = usePermissionState('microphone');
  // Put off for this permission state; another state shows the notice again.
  const [dismissedFor, setDismissedFor] = useState<PermissionState | null>(null);
  const [asking, setAsking] = useState(false);
  const [silent, setSilent] = useState(false);
  const shell = isDesktopShell();
  if ((!blocked && permission !== 'denied') || dismissedFor === permission) return null;
  const later = () => {
    setDismissedFor(permission);
    useVoice.getState().setMicBlocked(false);
  };
  const ask = () => {
    setAsking(true);
    setSilent(false);
    const deniedBefore = permission === 'denied';
    navigator.mediaDevices
      .getUserMedia({ audio: true })
      .then((stream) => {
        for (const track of stream.getTracks()) track.stop();
        useVoice.getState().setMicBlocked(false);
        setDismissedFor(permission);
      })
      .catch((error: unknown) => {
        // A browser that already refused answers without any window.
        if (deniedBefore && error instanceof Error && error.name === 'NotAllowedError') setSilent(true);
      })
      .finally(() => setAsking(false));
  };
  const footer = (
    <>
      <button type="button" className="button" onClick={later}>
        Позже
      </button>
      {shell ? (
        <button type="button" className="button primary" onClick={() => resetMicrophone()}>
          Починить и перезапустить
        </button>
      ) : (
        <button type="button" className="button primary" disabled={asking} onClick={ask}>
          {asking ? 'Спрашиваем…' : 'Запросить доступ'}
        </button>
      )}
    </>
  );
  return (
    <Modal title="Нет доступа к микрофону" onClose={later} footer={footer} className="mic-blocked">
      <p>Без микрофона нельзя ни позвонить, ни ответить на звонок — это одно и то же действие, поэтому не работают обе стороны сразу.</p>
      <p>Если микрофон занят игрой или другой программой для связи — закройте её: Windows отдаёт устройство только одному.</p>
      {shell ? <p>Это чинится одним нажатием: приложение перезапустится и возьмёт микрофон само.</p> : <p>{permissionText('microphone', permission)}</p>}
      {silent ? <p role="alert">{SILENT}</p> : null}
    </Modal>
  );
}
