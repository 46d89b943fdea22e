// Handing the bytes of a file to the desktop shell, which writes them into Downloads with the
// internet-zone mark. One save at a time; once an outcome stayed unknown, saving stays off in
// this tab.
import { invoke } from '../../../services/bridge/nativeBridge';
import { ATTACHMENT_SECURITY_REFUSAL } from '../../../services/refusals/refusalTexts';
import { savedText, sourceHeader } from './saveAddresses';

export const SHELL_SAVE_LIMIT = 40 * 1024 * 1024;

export const TEXTS = {
  busy: 'Другой файл ещё скачивается или сохраняется. Дождитесь завершения.',
  disabled: 'Исход предыдущего сохранения неизвестен. Проверьте папку «Загрузки». Повторная запись в этой вкладке отключена.',
  tooLarge: 'Эта версия приложения сохраняет файлы до 40 МБ. Скачайте файл через сайт.',
  unconfirmed: 'Сохранение файла не подтверждено. Проверьте папку «Загрузки». Повторная запись в этой вкладке отключена.',
  unprepared: 'Не удалось подготовить файл к сохранению. Попробуйте ещё раз.',
} as const;

/** What the save came to: a toast text, or the shell lacks the command and the browser should download it. */
export type ShellSave = { toast: string } | { fallback: true };

let running = false;
let disabled = false;

const lacksCommand = (error: unknown) => /not found|not recognised|not recognized/i.test(String(error));

/** Why no save may start now, or null. */
export const shellSaveRefusal = (): string | null => (disabled ? TEXTS.disabled : running ? TEXTS.busy : null);

export async function saveToShell(bytes: Uint8Array, name: string, source: string, base: string): Promise<ShellSave> {
  const refusal = shellSaveRefusal();
  if (refusal) return { toast: refusal };
  if (bytes.length > SHELL_SAVE_LIMIT) return { toast: TEXTS.tooLarge };
  running = true;
  const headers: Record<string, string> = { 'x-quoval-name': encodeURIComponent(name) };
  const from = sourceHeader(source, base);
  if (from) headers['x-quoval-source'] = from;
  try {
    const reply = await invoke('save_download', bytes, { headers });
    if (typeof reply === 'string' && reply !== '') return { toast: savedText(reply) };
    disabled = true;
    return { toast: TEXTS.unconfirmed };
  } catch (error) {
    if (lacksCommand(error)) return { fallback: true };
    const code = String(error);
    if (code === 'QUOVAL_SAVE_REFUSED:attachment-policy' || code === 'QUOVAL_SAVE_REFUSED:attachment-zone') return { toast: ATTACHMENT_SECURITY_REFUSAL };
    // Refusals and revocations wrote nothing; anything else may have left a file.
    if (/^QUOVAL_SAVE_(REFUSED|REVOKED):|^QUOVAL_SAVE_BUSY$/.test(code)) return { toast: TEXTS.unprepared };
    disabled = true;
    return { toast: TEXTS.unconfirmed };
  } finally {
    running = false;
  }
}

export function resetShellSaves(): void {
  running = false;
  disabled = false;
}
