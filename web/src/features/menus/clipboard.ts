// Text to the clipboard; a refusal says what did not go in.
import { notice } from '../../kit/notice';

const SHOWN_CHARS = 140;

export async function writeClipboard(text: string, what: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    notice(`${what}: ${text.length > SHOWN_CHARS ? `${text.slice(0, SHOWN_CHARS)}…` : text}`, 'Буфер обмена закрыт', 'отказ');
    return false;
  }
}
