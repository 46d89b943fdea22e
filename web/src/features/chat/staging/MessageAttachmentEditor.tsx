// The attachments of a message being edited: a copy of its list to remove from, mark, rename,
// crop and add to; previews of pictures are prepared on demand within one byte budget.
import { Eye, EyeSlash, PencilSimple, Plus } from '@phosphor-icons/react';
import { useEffect, useEffectEvent, useRef, useState, type DragEvent } from 'react';
import { FileKindIcon } from '../../../kit/FileKindIcon';
import { Modal } from '../../../kit/Modal';
import { видВложения, type KindedAttachment } from '../../../shared/attachments';
import { countWithWord } from '../../../shared/text';
import * as store from '../../../store';
import { КАРТИНКА_ПРЕДЕЛ_МБ } from '../../../store';
import { pictureCodec } from '../images/imageCodec';
import { useImageEditor } from '../images/imageEditor';
import { prepareImage } from '../images/prepareImage';
import { AttachmentDetailsFields, type AttachmentDetails } from './AttachmentDetailsFields';
import { cutNote, FULL_TEXT } from './addDecision';
import { attachmentLimit, fileCeilingMb, readable } from './attach';
import { cleanDescription, fitFileName, splitName } from './attachmentDetails';
import { editPicture } from './EditStagedDialog';
import { fetchBackImage } from './fetchBack';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

type Entry = KindedAttachment & Record<string, unknown> & { clientAttachmentId: string };

const PREVIEW_LIMIT = 1_048_576;
const LEAVE_MS = 80;
const SILENT_MS = 1000;
const INNER_DRAG = 'application/x-quorin-inner';
const WORDS: [string, string, string] = ['вложение', 'вложения', 'вложений'];
const TEXTS = {
  noRight: 'В этом канале нельзя прикреплять файлы: убрать вложение можно, добавить нельзя.',
  busy: 'Дождитесь окончания загрузки: файлы добавляются по очереди.',
  cancelled: 'Подготовка прервана. Файл не прикреплён.',
  empty: 'Сервер ответил пустотой — попробуйте ещё раз.',
  unreadable: 'файл не читается: его удалили или переместили после копирования.',
  stale: 'Сообщение или сеанс изменились. Закройте эту правку и откройте сообщение заново.',
};
const PICTURE_TEXTS = { aborted: 'Не удалось загрузить изображение для правки. Попробуйте снова.', failed: 'Не удалось изменить вложение.' };

type Preview = { state: 'ждёт' | 'готовлю' | 'занято' | 'бюджет' | 'сбой' } | { state: 'готово'; url: string };

const nameOf = (entry: Entry) => (typeof entry.name === 'string' && entry.name !== '' ? entry.name : 'файл');
const isImage = (entry: Entry) => видВложения(entry) === 'image';
const animated = (entry: Entry) => typeof entry.кадров === 'number' && entry.кадров > 1;

/** Whether two attachment lists differ as a save would tell: count, address, name, description or spoiler. */
export function attachmentsDiffer(a: readonly Record<string, unknown>[], b: readonly Record<string, unknown>[]): boolean {
  return a.length !== b.length || a.some((item, i) => (['url', 'name', 'description', 'spoiler'] as const).some((key) => (item[key] ?? null) !== (b[i][key] ?? null)));
}

export interface MessageAttachmentEditorProps {
  attachments: readonly Record<string, unknown>[];
  mayAttach: boolean;
  /** Still the message and sign-in the edit began with. */
  current: () => boolean;
  onChange: (list: Record<string, unknown>[]) => void;
  onBusy: (busy: boolean) => void;
}

export function MessageAttachmentEditor({ attachments, mayAttach, current, onChange, onBusy }: MessageAttachmentEditorProps) {
  const [list, setList] = useState<Entry[]>(() => attachments.map((item) => ({ ...(item as Entry), clientAttachmentId: crypto.randomUUID() })));
  const [previews, setPreviews] = useState<Record<string, Preview>>({});
  const [errors, setErrors] = useState<string[]>([]);
  const [uploading, setUploading] = useState(false);
  const [editingPicture, setEditingPicture] = useState(false);
  const [details, setDetails] = useState<{ id: string; value: AttachmentDetails; sourceName: string } | null>(null);
  const [drop, setDrop] = useState(false);
  const [stale, setStale] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const alive = useRef(true);
  const budget = useRef(Math.min(fileCeilingMb(), КАРТИНКА_ПРЕДЕЛ_МБ) * 1024 * 1024);
  const previewRunning = useRef(false);
  const leaveTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const silentTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const previewsRef = useRef(previews);
  const listRef = useRef(list);
  const { edit, editor } = useImageEditor();
  const limit = attachmentLimit();
  const busy = uploading || editingPicture;

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      for (const preview of Object.values(previewsRef.current)) if (preview.state === 'готово') URL.revokeObjectURL(preview.url);
      if (leaveTimer.current) clearTimeout(leaveTimer.current);
      if (silentTimer.current) clearTimeout(silentTimer.current);
    };
  }, []);
  useEffect(() => onBusy(busy), [busy, onBusy]);

  const wanted = () => alive.current && current();
  const change = (next: Entry[]) => {
    setList(next);
    onChange(next);
  };
  const changeRef = useRef(change);
  useEffect(() => {
    previewsRef.current = previews;
    listRef.current = list;
    changeRef.current = change;
  });

  /** Prepares one picture's preview from the stored file; `forced` ignores the spent budget. */
  const preparePreview = async (entry: Entry, forced: boolean) => {
    const id = entry.clientAttachmentId;
    const bytes = typeof entry.bytes === 'number' ? entry.bytes : 0;
    if (!forced && bytes > budget.current) return setPreviews((all) => ({ ...all, [id]: { state: 'бюджет' } }));
    if (previewRunning.current) return setPreviews((all) => ({ ...all, [id]: { state: 'занято' } }));
    previewRunning.current = true;
    setPreviews((all) => ({ ...all, [id]: { state: 'готовлю' } }));
    try {
      const file = await fetchBackImage(entry.url, nameOf(entry), Math.min(fileCeilingMb(), КАРТИНКА_ПРЕДЕЛ_МБ) * 1024 * 1024);
      if (!wanted()) return;
      if (typeof file === 'string') return setPreviews((all) => ({ ...all, [id]: { state: 'сбой' } }));
      budget.current -= file.size;
      const prepared = await prepareImage(file, wanted, { maxBytes: file.size, previewOnly: true }, pictureCodec());
      if (!wanted()) return;
      if (prepared === 'busy') return setPreviews((all) => ({ ...all, [id]: { state: 'занято' } }));
      const poster = prepared && typeof prepared === 'object' ? prepared.poster : null;
      if (!poster || poster.type !== 'image/webp' || poster.size < 1 || poster.size > PREVIEW_LIMIT) return setPreviews((all) => ({ ...all, [id]: { state: 'сбой' } }));
      setPreviews((all) => ({ ...all, [id]: { state: 'готово', url: URL.createObjectURL(poster) } }));
    } finally {
      previewRunning.current = false;
    }
  };

  // Still pictures get their previews one after another; animated ones wait to be asked.
  const [queued] = useState(() => new Set<string>());
  const [finished, setFinished] = useState(0);
  const pump = useEffectEvent(() => {
    if (previewRunning.current || !alive.current) return;
    const waiting = listRef.current.filter((entry) => isImage(entry) && !queued.has(entry.clientAttachmentId));
    for (const entry of waiting) if (animated(entry)) queued.add(entry.clientAttachmentId);
    const moving = waiting.filter(animated);
    if (moving.length > 0) setPreviews((all) => ({ ...all, ...Object.fromEntries(moving.map((entry) => [entry.clientAttachmentId, { state: 'сбой' } as Preview])) }));
    const still = waiting.find((entry) => !animated(entry));
    if (!still) return;
    queued.add(still.clientAttachmentId);
    void preparePreview(still, false).then(() => alive.current && setFinished((count) => count + 1));
  });
  useEffect(() => void Promise.resolve().then(pump), [list, finished]);

  const remove = (id: string) => change(list.filter((entry) => entry.clientAttachmentId !== id));
  const toggleSpoiler = (id: string) => change(list.map((entry) => (entry.clientAttachmentId === id ? { ...entry, spoiler: entry.spoiler === true ? undefined : true } : entry)));

  const startEdit = (entry: Entry) => {
    if (busy) return;
    if (!isImage(entry)) {
      const sourceName = nameOf(entry);
      return setDetails({ id: entry.clientAttachmentId, sourceName, value: { base: splitName(sourceName)[0], description: typeof entry.description === 'string' ? entry.description : '', spoiler: entry.spoiler === true } });
    }
    setEditingPicture(true);
    const stillHere = () => wanted() && listRef.current.some((item) => item.clientAttachmentId === entry.clientAttachmentId);
    void editPicture(entry, edit, stillHere, PICTURE_TEXTS)
      .then((outcome) => {
        if (!alive.current || outcome === null) return;
        if (typeof outcome === 'string') return setErrors((all) => [...all, `«${nameOf(entry)}» — ${outcome}`]);
        changeRef.current(listRef.current.map((item) => (item.clientAttachmentId === entry.clientAttachmentId ? (outcome as Entry) : item)));
        queued.delete(entry.clientAttachmentId);
      })
      .finally(() => alive.current && setEditingPicture(false));
  };

  const applyDetails = () => {
    if (!details) return;
    const name = fitFileName(details.value.base, details.sourceName);
    if (name === null) return;
    const description = cleanDescription(details.value.description);
    change(list.map((entry) => (entry.clientAttachmentId === details.id ? { ...entry, name, description: description || undefined, spoiler: details.value.spoiler ? true : undefined } : entry)));
    setDetails(null);
  };

  const addFiles = async (files: File[]) => {
    if (!mayAttach) return setErrors((all) => [...all, TEXTS.noRight]);
    if (busy) return setErrors((all) => [...all, TEXTS.busy]);
    const room = limit - list.length;
    if (room <= 0) return setErrors((all) => [...all, FULL_TEXT(limit)]);
    if (!current()) return setStale(true);
    const taken = files.slice(0, room);
    const lines: string[] = files.length > taken.length ? [cutNote(taken.length, limit)] : [];
    setUploading(true);
    const added: Entry[] = [];
    try {
      for (const file of taken) {
        const line = (text: string) => lines.push(`«${file.name || 'файл'}» — ${text}`);
        if (!(await readable(file))) {
          line(TEXTS.unreadable);
          continue;
        }
        const image = file.type.startsWith('image/');
        let upload: File = file;
        if (image) {
          const prepared = await prepareImage(file, wanted, { maxBytes: Math.min(fileCeilingMb(), КАРТИНКА_ПРЕДЕЛ_МБ) * 1024 * 1024 }, pictureCodec());
          if (!prepared || typeof prepared === 'string') {
            line(prepared === null ? TEXTS.cancelled : 'Не удалось подготовить изображение. Подойдут PNG, JPEG, GIF и WebP в пределах размера загрузки.');
            continue;
          }
          upload = prepared.original;
        }
        const answer = image ? await store.uploadImage(upload, 'сообщение', undefined, wanted) : await store.uploadFile(upload, wanted);
        if (store.isUploadFail(answer)) line(store.uploadRefusalText(answer, !image));
        else if (typeof answer.url !== 'string' || answer.url === '') line(TEXTS.empty);
        else added.push({ ...(answer as Entry), clientAttachmentId: crypto.randomUUID() });
      }
    } finally {
      setUploading(false);
    }
    // Closed meanwhile: nothing takes the uploads, so they go back.
    if (!wanted()) return added.forEach((entry) => store.вернутьВложение(entry));
    if (added.length > 0) changeRef.current([...listRef.current, ...added]);
    if (lines.length > 0) setErrors((all) => [...all, ...lines]);
  };

  const carriesFiles = (event: DragEvent) => [...event.dataTransfer.types].includes('Files') && ![...event.dataTransfer.types].includes(INNER_DRAG);
  const onDragOver = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.stopPropagation();
    const allowed = mayAttach && !busy && list.length < limit;
    event.dataTransfer.dropEffect = allowed ? 'copy' : 'none';
    setDrop(allowed);
    if (leaveTimer.current) clearTimeout(leaveTimer.current);
    if (silentTimer.current) clearTimeout(silentTimer.current);
    silentTimer.current = setTimeout(() => setDrop(false), SILENT_MS);
  };
  const onDragLeave = () => {
    if (leaveTimer.current) clearTimeout(leaveTimer.current);
    leaveTimer.current = setTimeout(() => setDrop(false), LEAVE_MS);
  };
  const onDrop = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.stopPropagation();
    setDrop(false);
    void addFiles([...event.dataTransfer.files]);
  };

  const addWord = uploading ? 'Загружаю…' : drop ? 'Отпустите' : 'Добавить';
  return (
    <section className="message-attachments-editor staging" data-зона-броска="" data-drop={drop || undefined} aria-label={`${countWithWord(list.length, WORDS)} в сообщении`} onDragEnter={onDragOver} onDragOver={onDragOver} onDragLeave={onDragLeave} onDrop={onDrop}>
      <ul className="staging-list">
        {list.map((entry) => {
          const name = nameOf(entry);
          const preview = previews[entry.clientAttachmentId];
          return (
            <li key={entry.clientAttachmentId} className="staging-card" data-spoiler={entry.spoiler === true || undefined}>
              <div role="toolbar" aria-label={`Действия с вложением: ${name}`}>
                <button type="button" title="Спойлер" aria-label={entry.spoiler === true ? 'Убрать спойлер' : 'Пометить как спойлер'} aria-pressed={entry.spoiler === true} disabled={busy} onClick={() => toggleSpoiler(entry.clientAttachmentId)}>
                  {entry.spoiler === true ? <Eye size={14} aria-hidden="true" /> : <EyeSlash size={14} aria-hidden="true" />}
                </button>
                <button type="button" title="Изменить" aria-label={`Изменить ${name}`} disabled={busy} onClick={() => startEdit(entry)}>
                  <PencilSimple size={14} aria-hidden="true" />
                </button>
                <button type="button" title="Удалить" aria-label={`Убрать ${name}`} onClick={() => remove(entry.clientAttachmentId)}>
                  ×
                </button>
              </div>
              {isImage(entry) ? (
                <div className="staging-preview" role="group" aria-label={`${entry.spoiler === true ? 'Превью вложения под спойлером' : 'Превью вложения'}: ${name}`}>
                  {preview?.state === 'готово' ? (
                    <img src={resolveApiUrlMaybe(preview.url)} alt="" />
                  ) : preview?.state === 'бюджет' ? (
                    <>
                      <span>Превью не подготовлено автоматически</span>
                      <button type="button" aria-label={`Показать превью: ${name}`} onClick={() => void preparePreview(entry, true)}>
                        Показать превью
                      </button>
                    </>
                  ) : preview?.state === 'сбой' ? (
                    <>
                      <span>Не удалось подготовить превью</span>
                      <button type="button" aria-label={`Повторить подготовку превью: ${name}`} onClick={() => void preparePreview(entry, true)}>
                        Повторить
                      </button>
                    </>
                  ) : (
                    <span>{preview?.state === 'занято' ? 'Подготовка другого превью' : 'Подготовка превью…'}</span>
                  )}
                </div>
              ) : (
                <span className="staging-icon">
                  <FileKindIcon вложение={entry as never} size={40} />
                </span>
              )}
              {entry.spoiler === true ? <span className="staging-pill">СПОЙЛЕР</span> : null}
              <span className="staging-name">{name}</span>
            </li>
          );
        })}
        {mayAttach && list.length < limit ? (
          <li className="staging-card staging-add">
            <button type="button" aria-label={uploading ? 'Загружаю вложение' : 'Добавить вложение'} disabled={busy} onClick={() => input.current?.click()}>
              <Plus size={18} aria-hidden="true" /> {list.length === 0 && !uploading ? (drop ? 'Отпустите, чтобы добавить' : 'Добавить') : addWord}
            </button>
          </li>
        ) : null}
      </ul>
      <p className="staging-hint">
        {!mayAttach ? 'В этом канале нельзя добавлять вложения' : list.length >= limit ? `Больше ${limit} ${limit === 1 ? 'вложения' : 'вложений'} не помещается` : null}
      </p>
      <input
        ref={input}
        type="file"
        multiple
        hidden
        onChange={(event) => {
          const files = [...(event.target.files ?? [])];
          event.target.value = '';
          void addFiles(files);
        }}
      />
      {stale ? <p role="alert">{TEXTS.stale}</p> : null}
      {errors.length > 0 ? (
        <div role="alert" className="staging-errors">
          {errors.map((line, i) => (
            <p key={i}>{line}</p>
          ))}
          <button type="button" onClick={() => setErrors([])}>
            Скрыть
          </button>
        </div>
      ) : null}
      {details ? (
        <Modal
          title="Изменить вложение"
          подпись={details.sourceName}
          onClose={() => setDetails(null)}
          footer={
            <>
              <button type="button" className="button" onClick={() => setDetails(null)}>
                Отмена
              </button>
              <button type="button" className="button primary" disabled={fitFileName(details.value.base, details.sourceName) === null} onClick={applyDetails}>
                Применить
              </button>
            </>
          }
        >
          <AttachmentDetailsFields value={details.value} sourceName={details.sourceName} onChange={(value) => setDetails({ ...details, value })} />
        </Modal>
      ) : null}
      {editor}
    </section>
  );
}
