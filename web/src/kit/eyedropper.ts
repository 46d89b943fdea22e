// The screen eyedropper where the engine has one; only one may be open in the whole page.
import { readHex } from './colour';

interface EyeDropperLike {
  open(): Promise<{ sRGBHex: string }>;
}
type EyeDropperClass = new () => EyeDropperLike;

export const EYEDROPPER_BUSY = 'Предыдущая пипетка ещё не ответила. Повторите позже.';
export const EYEDROPPER_FAILED = 'Цвет не получен. Повторите выбор.';

let running = false;

const engineEyeDropper = (): EyeDropperClass | null => ((window as unknown as { EyeDropper?: EyeDropperClass }).EyeDropper ?? null);

export const hasScreenEyedropper = (): boolean => engineEyeDropper() !== null;

/** A colour, null when the person cancelled, or one of the texts above. */
export async function pickFromScreen(): Promise<{ colour: string } | { text: string } | null> {
  const EyeDropper = engineEyeDropper();
  if (!EyeDropper) return { text: EYEDROPPER_FAILED };
  if (running) return { text: EYEDROPPER_BUSY };
  running = true;
  try {
    const colour = readHex((await new EyeDropper().open()).sRGBHex ?? '');
    return colour ? { colour } : { text: EYEDROPPER_FAILED };
  } catch (error) {
    return error instanceof DOMException && error.name === 'AbortError' ? null : { text: EYEDROPPER_FAILED };
  } finally {
    running = false;
  }
}
