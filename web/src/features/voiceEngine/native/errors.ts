// The failures of the native sound, each saying whether the page engine may take the call over.
import { NATIVE_PHYSICAL_UNCONFIRMED_TEXT, ТЕКСТ_НАТИВ_ПРЕЖНИЙ_ПОДЪЁМ } from '../../../services/refusals/mediaRefusalTexts';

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
  constructor(message: string = NATIVE_PHYSICAL_UNCONFIRMED_TEXT) {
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
