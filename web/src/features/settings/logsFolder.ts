// "Показать журнал": the shell opens the log folder; a failure other than "too often" says where the
// folder is when the shell named it.
import { invoke, refusalText } from '../../services/bridge/nativeBridge';
import { serviceToast } from '../../store/view';

const TOO_OFTEN = 'слишком часто';

/** The toast text of a failed opening; null when nothing is to be said. */
export function logsFailureText(reason: string): string | null {
  if (reason.includes(TOO_OFTEN)) return null;
  const at = reason.lastIndexOf(' · ');
  const path = at >= 0 ? reason.slice(at + 3).trim() : '';
  return path ? `Папка журнала не открылась. Она лежит здесь: ${path}` : 'Папка журнала не открылась.';
}

export async function openLogsFolder(): Promise<void> {
  try {
    await invoke('open_logs_dir');
  } catch (error) {
    const text = logsFailureText(refusalText(error));
    if (text) serviceToast('журнал-приложения', 'Журнал приложения', text);
  }
}
