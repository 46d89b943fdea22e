// What is attached to the message being written: staged attachments, tiles on their way, the hint
// under them and the upload errors. The composer hosts it above its field.
import * as store from '../../../store';
import { Eye, EyeSlash, PencilSimple } from '@phosphor-icons/react';
import { useEffect, useState } from 'react';
import { FileKindIcon } from '../../../kit/FileKindIcon';
import { attachmentWord, видВложения, type KindedAttachment } from '../../../shared/attachments';
import { sizeText } from '../attachments/media-player';
import { useImageEditor } from '../images/imageEditor';
import { EditStagedDialog, editStagedImage } from './EditStagedDialog';
import { markStagedEdit, type Tile } from './attach';
import './staging.css';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

function nameOf(attachment: Record<string, unknown>, position: number): string {
  if (typeof attachment.name === 'string' && attachment.name !== '') return attachment.name;
  return `${attachmentWord(видВложения(attachment as unknown as KindedAttachment))} ${position + 1}`;
}

export function StagingArea({ channelId, limit, firefoxNote = false }: { channelId: string; limit: number; firefoxNote?: boolean }) {
  const staged = store.useApp((state) => state.staged[channelId]) ?? [];
  const tiles = (store.useApp((state) => state.едущие[channelId]) ?? []) as Tile[];
  const total = store.useApp((state) => state.очередьВсего[channelId]);
  const arrived = store.useApp((state) => state.очередьДоехало[channelId]) ?? 0;
  const errors = store.useApp((state) => state.ошибкиЗагрузки[channelId]);
  const previews = store.useApp((state) => state.показыВложений[channelId]);
  const [editing, setEditing] = useState<number | null>(null);
  const [editingPicture, setEditingPicture] = useState<unknown>(null);
  const { edit, editor } = useImageEditor();

  const startEdit = (index: number) => {
    const attachment = staged[index] as KindedAttachment & Record<string, unknown>;
    if (видВложения(attachment) !== 'image') return setEditing(index);
    setEditingPicture(attachment.clientAttachmentId);
    void editStagedImage(channelId, attachment, edit).finally(() => setEditingPicture(null));
  };
  const busy = editing !== null || editingPicture !== null;
  useEffect(() => {
    markStagedEdit(channelId, busy);
    return () => markStagedEdit(channelId, false);
  }, [channelId, busy]);

  const remove = (index: number) => {
    const attachment = staged[index];
    if (typeof attachment.url === 'string') store.вернутьВложение(attachment as { url: string });
    store.setStaged(channelId, staged.filter((_, i) => i !== index));
  };
  const toggleSpoiler = (index: number) =>
    store.setStaged(channelId, staged.map((item, i) => (i === index ? { ...item, spoiler: item.spoiler === true ? undefined : true } : item)));

  const hint =
    tiles.length > 0 && total !== undefined
      ? `Загружено ${arrived} из ${total}`
      : staged.length >= limit
        ? `Больше ${limit} в одно сообщение не поместится`
        : firefoxNote
          ? 'Firefox вставляет из проводника только первый файл — остальные перетащите сюда или добавьте скрепкой'
          : 'Добавьте подпись и отправьте';

  if (staged.length === 0 && tiles.length === 0 && !errors) return null;
  return (
    <section className="staging" aria-label="Прикреплено к сообщению">
      <ul className="staging-list">
        {staged.map((attachment, index) => {
          const name = nameOf(attachment, index);
          const image = typeof attachment.url === 'string' && видВложения(attachment as unknown as KindedAttachment) === 'image';
          const preview = (typeof attachment.url === 'string' ? previews?.[attachment.url] : undefined) ?? (image ? String(attachment.thumbUrl ?? attachment.url) : undefined);
          return (
            <li key={String(attachment.clientAttachmentId ?? index)} className="staging-card" data-spoiler={attachment.spoiler === true || undefined}>
              <div role="toolbar" aria-label={`Действия с вложением: ${name}`}>
                <button
                  type="button"
                  title="Спойлер"
                  aria-label={attachment.spoiler === true ? 'Убрать спойлер' : 'Пометить как спойлер'}
                  aria-pressed={attachment.spoiler === true}
                  disabled={busy}
                  onClick={() => toggleSpoiler(index)}
                >
                  {attachment.spoiler === true ? <Eye size={14} aria-hidden="true" /> : <EyeSlash size={14} aria-hidden="true" />}
                </button>
                <button type="button" title="Изменить" aria-label={`Изменить ${name}`} disabled={busy || tiles.length > 0} onClick={() => startEdit(index)}>
                  <PencilSimple size={14} aria-hidden="true" />
                </button>
                <button type="button" title="Удалить" aria-label={`Убрать ${name}`} onClick={() => (editing === index && setEditing(null), remove(index))}>
                  ×
                </button>
              </div>
              {preview ? (
                <img src={resolveApiUrlMaybe(preview)} alt="" />
              ) : (
                <span className="staging-icon">
                  <FileKindIcon вложение={attachment as never} size={32} />
                </span>
              )}
              {attachment.spoiler === true ? <span className="staging-pill">СПОЙЛЕР</span> : null}
              <span className="staging-name">{name}</span>
              <span className="staging-state">{editing === index || (editingPicture !== null && editingPicture === attachment.clientAttachmentId) ? 'Редактирование…' : sizeText(attachment.bytes)}</span>
            </li>
          );
        })}
        {tiles.map((tile, index) => (
          <li key={tile.ключ} className="staging-card staging-tile" data-tile={tile.ключ}>
            {tile.показ ? <img src={resolveApiUrlMaybe(tile.показ)} alt="" /> : null}
            <span className="staging-name">{tile.имя}</span>
            <span className="staging-state">{index === 0 ? 'загружается…' : 'ждёт очереди'}</span>
            <button type="button" title="Отменить загрузку" aria-label={`Отменить загрузку: ${tile.имя}`} onClick={() => store.отменитьЗагрузкуПлитки(tile.ключ)}>
              ×
            </button>
          </li>
        ))}
      </ul>
      <p className="staging-hint">{hint}</p>
      <p className="sr-only" aria-live="polite">
        {tiles.length > 0 ? hint : ''}
      </p>
      {errors ? (
        <div role="alert" className="staging-errors">
          {errors.split('\n').map((line, i) => (
            <p key={i}>{line}</p>
          ))}
          <button type="button" onClick={() => store.очиститьОшибкиЗагрузки(channelId)}>
            Скрыть
          </button>
        </div>
      ) : null}
      {editing !== null ? <EditStagedDialog channelId={channelId} index={editing} onClose={() => setEditing(null)} /> : null}
      {editor}
    </section>
  );
}
