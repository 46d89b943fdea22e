// The failures of the native sound, each saying whether the page engine may take the call over.

export const ТЕКСТ_НАТИВ_ПРЕЖНИЙ_ПОДЪЁМ = 'Предыдущий звонок ещё выключается. Войдите ещё раз через несколько секунд.';
export const PHYSICAL_UNCONFIRMED_TEXT = 'Не подтверждено завершение предыдущего звука. Перезапустите приложение перед новым звонком.';
export const DEVICE_SELECTION_TEXT = 'Не удалось однозначно определить выбранное устройство звука.';

export class NativeVoiceFailed extends Error {
  readonly fallbackAllowed: boolean = true;
  constructor(message: string) {
    super(message);
    this.name = 'NativeVoiceFailed';
  }
}

export class NativeVoiceBusy extends NativeVoiceFailed {
  override readonly fallbackAllowed = false;
  constructor() {
    super(ТЕКСТ_НАТИВ_ПРЕЖНИЙ_ПОДЪЁМ);
    this.name = 'NativeVoiceBusy';
  }
}

export class NativeVoicePhysicalUnconfirmed extends NativeVoiceFailed {
  override readonly fallbackAllowed = false;
  constructor(message: string = PHYSICAL_UNCONFIRMED_TEXT) {
    super(message);
    this.name = 'NativeVoicePhysicalUnconfirmed';
  }
}

export class NativeDeviceSelectionError extends Error {
  constructor() {
    super(DEVICE_SELECTION_TEXT);
    this.name = 'NativeDeviceSelectionError';
  }
}

/** Whether a failure lets the page engine carry the call instead. */
export const fallbackAllowed = (error: unknown): boolean => !(error instanceof NativeVoiceFailed) || error.fallbackAllowed;
