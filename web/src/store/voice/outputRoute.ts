// What the user hears when the call's sound did not reach the chosen output.
import { openSettings, serviceToast } from '../view';
import type { OutputRoute } from './roomSeam';

const CANNOT = 'Этот браузер выводит звук только в системное устройство. Смените его в системных настройках звука или откройте приложение.';
const MISSED = 'Звук не переключился на выбранное устройство. Возможно, его отключили — выберите другое.';

export function tellOutputRoute(result: OutputRoute): void {
  if (result === 'доехал') return;
  if (result === 'движок не умеет') serviceToast('voice-output-route', 'Звук', CANNOT);
  else serviceToast('voice-output-route', 'Звук', MISSED, { действие: { label: 'Выбрать устройство', сделать: () => openSettings('devices') } });
}
