// One sticker's card: a new draft or an existing sticker, its picture and the four fields, checked
// by the sticker rules; the main button adds or saves.
import { useRef, useState } from 'react';
import { chunkPart } from '../../../kit/chunks';
import { stickerMetaSchema } from '../../../shared/wire/bots';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

const EmojiPicker = chunkPart<{ at: { x: number; y: number }; onPick(code: string): void; onClose(): void }>('эмодзи', 'EmojiPicker');

export interface StickerFields {
  name: string;
  emoji: string;
  description: string;
  tags: string;
}

export interface CardFile {
  /** A preview address of the picture, or the stored sticker's path. */
  preview: string | null;
  fileName: string;
  /** "preparing" while the picture is checked and uploaded. */
  state: 'preparing' | 'ready' | 'failed';
  error: string | null;
}

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** The first problem of the fields, and whether it is only the missing emoji (shown on the button alone). */
export function fieldProblem(fields: StickerFields): { text: string; emojiOnly: boolean } | null {
  const parsed = stickerMetaSchema.safeParse(fields);
  if (parsed.success) return null;
  if (fields.emoji.trim() === '' && parsed.error.issues.every((issue) => issue.path[0] === 'emoji')) return { text: 'Выберите связанный эмодзи.', emojiOnly: true };
  const first = parsed.error.issues.find((issue) => !(issue.path[0] === 'emoji' && fields.emoji.trim() === '')) ?? parsed.error.issues[0];
  return { text: capitalised(first.message), emojiOnly: false };
}

interface Props {
  title: string;
  fields: StickerFields;
  file: CardFile;
  action: 'Добавить' | 'Сохранить';
  busy: boolean;
  onChange: (fields: StickerFields) => void;
  onSubmit: () => void;
  onCancel: () => void;
  /** An existing sticker's picture replaced by another file. */
  onReplace?: (file: File) => void;
  /** The picture framed again in the sticker editor. */
  onReframe?: () => void;
}

export function StickerCard({ title, fields, file, action, busy, onChange, onSubmit, onCancel, onReplace, onReframe }: Props) {
  const [picker, setPicker] = useState<{ x: number; y: number } | null>(null);
  const replacer = useRef<HTMLInputElement>(null);
  const problem = fieldProblem(fields);
  // A sticker's linked emoji is a Unicode one; the server's own emoji come as names between colons.
  const pick = (code: string) => {
    setPicker(null);
    if (!code.startsWith(':') && !code.startsWith('<')) onChange({ ...fields, emoji: code });
  };
  const note = file.state === 'preparing' ? 'Файл загружается…' : file.error ?? (problem && !problem.emojiOnly ? problem.text : 'Связанный эмодзи обязателен: по нему стикер подскажется при наборе.');
  const blocked = busy || file.state !== 'ready' || problem !== null;
  const field = (key: keyof StickerFields, label: string, placeholder: string, maxLength: number) => (
    <label className="ex-field">
      <span>{label}</span>
      <input value={fields[key]} placeholder={placeholder} maxLength={maxLength} onChange={(event) => onChange({ ...fields, [key]: event.target.value })} />
    </label>
  );
  return (
    <article className="ex-card" aria-label={title}>
      <div className="ex-card-picture">
        {file.preview ? <img src={resolveApiUrlMaybe(file.preview)} alt="" width={96} height={96} /> : <span className="ex-card-blank" aria-hidden="true" />}
        <span className="ex-card-file" title={file.fileName}>
          {file.fileName}
        </span>
        {onReframe && (
          <button type="button" className="ex-plain" aria-label={`Изменить изображение: ${file.fileName}`} disabled={busy || file.state === 'preparing'} onClick={onReframe}>
            Изменить
          </button>
        )}
        {onReplace && (
          <>
            <button type="button" className="ex-plain" aria-label="Заменить изображение стикера" disabled={busy} onClick={() => replacer.current?.click()}>
              Заменить файл
            </button>
            <input
              ref={replacer}
              type="file"
              hidden
              accept="image/png,image/apng,image/gif,image/webp,image/jpeg"
              onChange={(event) => {
                const chosen = event.target.files?.[0];
                if (chosen) onReplace(chosen);
                event.target.value = '';
              }}
            />
          </>
        )}
      </div>
      <div className="ex-card-fields">
        {field('name', 'Имя', 'Кот-ниндзя', 60)}
        <div className="ex-emoji-field">
          {field('emoji', 'Эмодзи', 'напр. 😺', 64)}
          <button
            type="button"
            className="ex-plain"
            aria-label="Выбрать эмодзи"
            onClick={(event) => {
              const box = event.currentTarget.getBoundingClientRect();
              setPicker({ x: box.left, y: box.bottom });
            }}
          >
            😺
          </button>
          {picker && <EmojiPicker at={picker} onPick={pick} onClose={() => setPicker(null)} />}
        </div>
        {field('description', 'Описание', 'Для читателя экрана и поиска — необязательно', 200)}
        {field('tags', 'Теги', 'кот, привет, ниндзя', 400)}
        <p className={file.error || (problem && !problem.emojiOnly) ? 'ex-card-note ex-warn' : 'ex-card-note'}>{note}</p>
        <div className="ex-card-actions">
          <button type="button" className="ex-primary" disabled={blocked} title={problem?.emojiOnly ? problem.text : undefined} onClick={onSubmit}>
            {action}
          </button>
          <button type="button" className="ex-plain" onClick={onCancel}>
            Отмена
          </button>
          {problem?.emojiOnly && <span className="ex-card-block">{problem.text}</span>}
        </div>
      </div>
    </article>
  );
}
