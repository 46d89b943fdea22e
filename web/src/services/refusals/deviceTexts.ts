// The sound-device texts that say who lists and routes the devices: a browser, or in the program the
// program itself and the system under it.
import { isDesktopShell } from '../bridge/nativeBridge';

type Words = { browser: string; program: string };

const pick = (words: Words): string => (isDesktopShell() ? words.program : words.browser);

const NO_LABELLED_MICS: Words = {
  browser: 'Браузер пока не открыл список микрофонов.',
  program: 'Система пока не назвала приложению ни одного микрофона.',
};

const OUTPUTS_WITH_MICROPHONE: Words = {
  browser: 'Браузер открывает устройства вывода вместе с доступом к микрофону.',
  program: 'Устройства вывода появятся вместе с доступом к микрофону.',
};

const OUTPUTS_HINT: Words = {
  browser: 'Браузер открывает список устройств вывода вместе с доступом к микрофону — дайте его выше, и список появится сам.',
  program: 'Список устройств вывода появится вместе с доступом к микрофону — дайте его выше, и список появится сам.',
};

const SINK_REFUSAL: Words = {
  browser: 'Этот браузер выводит звук только в системное устройство. Смените его в системных настройках звука или откройте приложение.',
  program: 'Приложение выводит звук только в системное устройство. Смените его в системных настройках звука.',
};

const PLAY_REFUSED: Words = {
  browser: 'Браузер не дал проиграть звук. Нажмите ещё раз — теперь он должен сработать.',
  program: 'Звук не проигрался. Нажмите ещё раз — теперь он должен сработать.',
};

const UNNAMED_DEVICES: Words = {
  browser: 'Браузер пока не назвал устройства',
  program: 'Система пока не назвала устройства',
};

export const noLabelledMicsText = (): string => pick(NO_LABELLED_MICS);
export const outputsWithMicrophoneText = (): string => pick(OUTPUTS_WITH_MICROPHONE);
export const outputsHintText = (): string => pick(OUTPUTS_HINT);
export const sinkRefusalText = (): string => pick(SINK_REFUSAL);
export const playRefusedText = (): string => pick(PLAY_REFUSED);
export const unnamedDevicesText = (): string => pick(UNNAMED_DEVICES);
