// Saving an attachment: a plain download in a browser; in the desktop shell the bytes are fetched
// with the user's token and handed to the shell, which writes them into Downloads.
import { api } from '../../../services/api/apiClient';
import { tokenHeaders } from '../../../services/api/appTokenBridge';
import { isShellOrigin, resolveApiUrl, SERVICE_ORIGINS } from '../../../services/api/serviceOrigins';
import { isDesktopShell } from '../../../services/bridge/nativeBridge';
import { isPhoneHost } from '../../../services/bridge/phoneHost';
import { КОДЫ_ОТКАЗА } from '../../../services/refusals/codeTable';
import { isAttachmentSource } from '../../../shared/attachments';
import * as store from '../../../store';
import { downloadHref } from '../attachments/media-player';
import { fileCeilingMb } from '../staging/attach';
import { evidencePath, privateDownloadUrl } from './saveAddresses';
import { saveToShell, shellSaveRefusal } from './saveToShell';

const FETCH_MS = 60_000;
const SILENCE_MS = 30_000;

export const DOWNLOAD_TEXTS = {
  tooLarge: 'Файл превышает допустимый размер скачивания.',
  failed: 'Не удалось скачать — проверьте связь и попробуйте ещё раз.',
  noBridge: 'Сохранение в приложении сейчас недоступно. Попробуйте через сайт.',
  evidenceExpired: КОДЫ_ОТКАЗА.get('evidence-expired') ?? 'Срок доступа истёк — обновите вложения.',
} as const;

export const phoneHostText = () =>
  `В приложении для Android этот файл пока не сохраняется. Откройте ${new URL(SERVICE_ORIGINS[0]).host} в браузере — там он скачается.`;

export const saveToast = (text: string) => store.showToast({ вид: 'служебное', id: `dl-${Date.now()}`, authorName: 'Файл', preview: text });

function clickLink(href: string, name: string): void {
  const link = document.createElement('a');
  link.href = href;
  link.download = name || 'файл';
  link.rel = 'noopener';
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
}

function downloadBlob(blob: Blob, name: string): void {
  const href = URL.createObjectURL(blob);
  clickLink(href, name);
  setTimeout(() => URL.revokeObjectURL(href), 10_000);
}

export class BodyTooLarge extends Error {}
class EvidenceExpired extends Error {}

/** The whole body, at most `maxBytes`, aborted when no chunk comes for `тишинаМс`. */
export async function readBody(response: Response, options: { maxBytes: number; signal?: AbortSignal; тишинаМс?: number; оборвать?: () => void }): Promise<Uint8Array> {
  const declared = response.headers.get('content-length');
  if (declared !== null && /^\d+$/.test(declared) && Number(declared) > options.maxBytes) throw new BodyTooLarge();
  const reader = response.body?.getReader();
  if (!reader) return new Uint8Array(0);
  const chunks: Uint8Array[] = [];
  let total = 0;
  let silence: ReturnType<typeof setTimeout> | null = null;
  const quiet = () => {
    if (silence) clearTimeout(silence);
    silence = setTimeout(() => {
      options.оборвать?.();
      void reader.cancel().catch(() => undefined);
    }, options.тишинаМс ?? SILENCE_MS);
  };
  try {
    quiet();
    for (;;) {
      if (options.signal?.aborted) throw new DOMException('aborted', 'AbortError');
      const { done, value } = await reader.read();
      if (done) break;
      total += value.length;
      if (total > options.maxBytes) throw new BodyTooLarge();
      chunks.push(value);
      quiet();
    }
  } finally {
    if (silence) clearTimeout(silence);
    void reader.cancel().catch(() => undefined);
  }
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

/** Hands the bytes over: the shell's save, or an object URL's download in a browser. */
export async function saveBlob(blob: Blob, name: string, current: () => boolean, source: string): Promise<boolean> {
  if (!current()) return false;
  if (isPhoneHost()) return (saveToast(phoneHostText()), false);
  if (!isDesktopShell()) {
    if (isShellOrigin()) return (saveToast(DOWNLOAD_TEXTS.noBridge), false);
    downloadBlob(blob, name);
    return true;
  }
  const outcome = await saveToShell(new Uint8Array(await blob.arrayBuffer()), name, source, resolveApiUrl('/'));
  if ('fallback' in outcome) {
    downloadBlob(blob, name);
    return true;
  }
  saveToast(outcome.toast);
  return outcome.toast.startsWith('Сохранено: ');
}

let fetching = false;

/** Saves an attachment; true when it was handed over to the browser or the shell. Staff evidence
 *  (`админ`) goes through the service client in a browser too. */
export async function save(
  address: string,
  name: string,
  options: { админ?: boolean; сПропуском?: boolean; current?: () => boolean; signal?: AbortSignal } = {},
): Promise<boolean> {
  const current = options.current ?? (() => true);
  if (!options.админ && !isShellOrigin() && !isDesktopShell()) {
    // A plain link saves only what the service or the page itself holds; anything else would run or navigate.
    if (!isAttachmentSource(address)) return (saveToast(DOWNLOAD_TEXTS.failed), false);
    clickLink(address, name);
    return true;
  }
  const refusal = fetching ? 'Другой файл ещё скачивается или сохраняется. Дождитесь завершения.' : shellSaveRefusal();
  if (refusal) return (saveToast(refusal), false);
  const service = new URL(resolveApiUrl('/'), location.href).origin;
  const evidence = options.админ ? evidencePath(address, service) : null;
  const url = evidence ? new URL(resolveApiUrl(evidence), location.href) : privateDownloadUrl(address, service);
  if (!url) return (saveToast(DOWNLOAD_TEXTS.failed), false);
  fetching = true;
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), FETCH_MS);
  options.signal?.addEventListener('abort', () => controller.abort(), { once: true });
  let bytes: Uint8Array;
  try {
    const response = evidence
      ? await api(evidence, { signal: controller.signal })
      : await fetch(url, {
          credentials: 'omit',
          redirect: 'error',
          signal: controller.signal,
          headers: tokenHeaders(),
        });
    if (evidence && response.status === 410) throw new EvidenceExpired();
    if (!response.ok) throw new Error(String(response.status));
    bytes = await readBody(response, { maxBytes: fileCeilingMb() * 1024 * 1024, signal: controller.signal, оборвать: () => controller.abort() });
  } catch (error) {
    saveToast(error instanceof BodyTooLarge ? DOWNLOAD_TEXTS.tooLarge : error instanceof EvidenceExpired ? DOWNLOAD_TEXTS.evidenceExpired : DOWNLOAD_TEXTS.failed);
    return false;
  } finally {
    clearTimeout(timer);
    fetching = false;
  }
  return saveBlob(new Blob([bytes as BlobPart]), name, current, url.origin + url.pathname);
}

/** Whether a click on an attachment's download link is ours to handle: in the shell, and for staff evidence. */
export const savesItself = (attachment: object & { downloadUrl?: unknown }) => isDesktopShell() || isShellOrigin() || typeof attachment.downloadUrl === 'string';

/** Saves an attachment by its download link: evidence as staff requests it, anything else as a private download. */
export async function saveAttachment(attachment: { url: string; downloadUrl?: unknown; name?: unknown }, name: string): Promise<boolean> {
  const href = downloadHref(attachment);
  if (href === undefined) return (saveToast(DOWNLOAD_TEXTS.failed), false);
  return save(href, name, typeof attachment.downloadUrl === 'string' ? { админ: true } : { сПропуском: true });
}
