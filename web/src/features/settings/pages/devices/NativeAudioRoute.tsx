// "Звук разговора в Android": inside the phone host, once it has reported the call's audio route,
// the routes it offers; Bluetooth waits for the "nearby devices" permission.
import { useSyncExternalStore } from 'react';
import { AUDIO_ROUTES, hostAudioRoute, postToHost, type AudioRoute } from '../../../../services/bridge/phoneHost';
import { ChoiceRows } from '../../../../kit/ChoiceRows';
import { Section } from '../parts';

const ROUTE_NAMES: Record<AudioRoute, string> = {
  system: 'Как выбрано в Android',
  earpiece: 'Трубка',
  speaker: 'Динамик',
  wired: 'Проводная гарнитура',
  bluetooth: 'Bluetooth-гарнитура',
};
const EVENT = 'quorin-native-audio-route';

const subscribe = (change: () => void) => {
  window.addEventListener(EVENT, change);
  return () => window.removeEventListener(EVENT, change);
};

export function NativeAudioRoute() {
  const report = useSyncExternalStore(subscribe, hostAudioRoute);
  if (!report) return null;
  const offered = AUDIO_ROUTES.filter((route) => route === 'system' || (report.available ?? AUDIO_ROUTES).includes(route));
  const bluetoothClosed = report.bluetoothPermission === 'denied';
  return (
    <Section title="Звук разговора в Android" hint={bluetoothClosed ? 'Для Bluetooth разрешите «Устройства поблизости» в настройках Android.' : undefined}>
      <div data-настройка="Звук разговора в Android">
        <ChoiceRows
          label="Звук разговора в Android"
          value={report.route}
          options={offered.map((route) => ({ value: route, label: ROUTE_NAMES[route] }))}
          onPick={(route) => {
            if (route === 'bluetooth' && bluetoothClosed) return;
            postToHost({ type: 'audio-route', route });
          }}
        />
      </div>
    </Section>
  );
}
