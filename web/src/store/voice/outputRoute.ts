// What the user hears when the call's sound did not reach the chosen output.
import { sinkRefusalText } from '../../services/refusals/deviceTexts';
import { openSettings, serviceToast } from '../view';
import type { OutputRoute } from './roomSeam';

const MISSED = 'Звук не переключился на выбранное устройство. Возможно, его отключили — выберите другое.';

export function tellOutputRoute(result: OutputRoute): void {
  if (result === 'доехал') return;
  if (result === 'движок не умеет') serviceToast('voice-output-route', 'Звук', sinkRefusalText());
  else serviceToast('voice-output-route', 'Звук', MISSED, { действие: { label: 'Выбрать устройство', сделать: () => openSettings('devices') } });
}
