// The "Эмодзи" page of a server's settings: upload a picture, name it and add it; the server's
// emoji with their places, the frozen ones apart, each deleted after a question.
import { useEffect, useRef, useState, type DragEvent } from 'react';
import { ConfirmDialog } from '../../../kit/confirm';
import { notice } from '../../../kit/notice';
import { captureSessionOwner } from '../../../services/session/useSession';
import { cutNoticeText, isUploadFail, loadEmoji, openBoosts, uploadImage, uploadRefusalText, useApp } from '../../../store';
import { addEmoji, deleteEmoji, deletionText } from './emojiRequests';
import { EMOJI_NAME, proposedEmojiName, typedEmojiName } from './expressionNames';
import { mayChange } from './expressionRights';
import { usePageRights, useSessionKey } from './usePageRights';
import './expressions.css';
import { EmptyList, ReadFailure } from './ListStates';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

const DEFAULT_PLACES = 50;
const NO_EMOJI: readonly ListedEmoji[] = [];

interface ListedEmoji {
  id: string;
  name: string;
  url: string;
  frozen: boolean;
  createdBy?: unknown;
}

interface Uploaded {
  url: string;
  name: string;
}

function hintLine(count: number | null, max: number, name: string, taken: boolean): string {
  if (count !== null && count >= max) return `На сервере уже ${max} эмодзи — удалите лишние, чтобы добавить новые.`;
  if (taken) return 'Такое имя уже занято на этом сервере.';
  if (name !== '' && !EMOJI_NAME.test(name)) return 'Имя: латиница, цифры и _, от 2 до 32 символов.';
  if (count !== null) return `${count} из ${max}. Печатается как :имя: в любом канале сервера.`;
  return 'Печатается как :имя: в любом канале сервера.';
}

function EmojiPicture({ emoji }: { emoji: ListedEmoji }) {
  const [missing, setMissing] = useState(false);
  if (missing) return <span className="ex-missing">:{emoji.name}: — файла нет</span>;
  return <img className="ex-emoji-picture" src={resolveApiUrlMaybe(emoji.url)} alt={`:${emoji.name}:`} width={32} height={32} loading="lazy" onError={() => setMissing(true)} />;
}

function EmojiRow({ emoji, mayDelete, onDelete }: { emoji: ListedEmoji; mayDelete: boolean; onDelete: () => void }) {
  return (
    <li className="ex-row">
      <EmojiPicture emoji={emoji} />
      <span className="ex-row-name">:{emoji.name}:</span>
      {mayDelete && (
        <button type="button" className="ex-danger" aria-label={`Удалить :${emoji.name}:`} onClick={onDelete}>
          Удалить
        </button>
      )}
    </li>
  );
}

function Page({ guildId }: { guildId: string }) {
  const rights = usePageRights(guildId);
  const list = useApp((state) => (state.emoji[guildId] as ListedEmoji[] | undefined) ?? null);
  const max = useApp((state) => state.emojiMax[guildId] ?? DEFAULT_PLACES);
  const [reading, setReading] = useState<'loading' | 'failed' | 'done'>('loading');
  const [uploading, setUploading] = useState(false);
  const [adding, setAdding] = useState(false);
  const [uploaded, setUploaded] = useState<Uploaded | null>(null);
  const [name, setName] = useState('');
  const chooser = useRef<HTMLInputElement>(null);
  const owner = useRef(captureSessionOwner());

  const reload = async () => {
    await loadEmoji(guildId, true);
    if (owner.current()) setReading(useApp.getState().emoji[guildId] ? 'done' : 'failed');
  };
  const retry = () => {
    setReading('loading');
    void reload();
  };
  useEffect(() => {
    void reload();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the page is keyed by its server
  }, []);

  const emoji = list ?? NO_EMOJI;
  const live = emoji.filter((item) => !item.frozen);
  const frozen = emoji.filter((item) => item.frozen);
  const count = list ? live.length : null;
  const full = count !== null && count >= max;
  const taken = name !== '' && emoji.some((item) => item.name === name);

  const upload = async (file: File | undefined) => {
    if (!file || uploading || full) return;
    setUploading(true);
    const result = await uploadImage(file, 'эмодзи');
    if (!owner.current()) return;
    setUploading(false);
    if (isUploadFail(result)) return notice(uploadRefusalText(result, false), 'Эмодзи', 'отказ');
    if (typeof result.url !== 'string' || result.url === '') return notice(uploadRefusalText({ uploadFail: 'empty' }, false), 'Эмодзи', 'отказ');
    const cut = cutNoticeText(result, 'emoji');
    if (cut) notice(cut, 'Эмодзи');
    setUploaded({ url: result.url, name: file.name });
    setName((typed) => typed || proposedEmojiName(file.name));
  };

  const add = async () => {
    if (!uploaded || !EMOJI_NAME.test(name) || taken || full || adding || !rights.mayAdd) return;
    setAdding(true);
    const refusal = await addEmoji(guildId, name, uploaded.url);
    if (!owner.current()) return;
    setAdding(false);
    if (refusal) return notice(refusal, 'Эмодзи', 'отказ');
    setUploaded(null);
    setName('');
    void reload();
  };

  const remove = async (item: ListedEmoji) => {
    const sure = await ConfirmDialog({
      title: `Удалить :${item.name}:?`,
      message: 'Сообщения, где его напечатали, останутся — вместо картинки будет виден текст.',
      confirmLabel: 'Удалить',
      danger: true,
    });
    if (!sure || !owner.current()) return;
    const failure = deletionText(await deleteEmoji(guildId, item.id));
    if (!owner.current()) return;
    if (failure) return notice(failure, 'Эмодзи', 'отказ');
    void reload();
  };

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    void upload(event.dataTransfer.files[0]);
  };
  const row = (item: ListedEmoji) => (
    <EmojiRow key={item.id} emoji={item} mayDelete={mayChange(rights, rights.myId, typeof item.createdBy === 'string' ? item.createdBy : null)} onDelete={() => void remove(item)} />
  );

  return (
    <section className="ex-page" aria-label="Эмодзи">
      <p className="ex-lead">Добавьте до {max} пользовательских эмодзи для всех на этом сервере. Они будут доступны в выборщике эмодзи этого сервера.</p>
      {rights.mayAdd && (
        <div className="ex-upload">
          <button type="button" className="ex-primary" disabled={uploading || full} onClick={() => chooser.current?.click()} onDragOver={(event) => event.preventDefault()} onDrop={onDrop}>
            {uploading ? 'Загружаем…' : 'Загрузить эмодзи'}
          </button>
          <input ref={chooser} type="file" accept="image/*" hidden onChange={(event) => void upload(event.target.files?.[0] ?? undefined).finally(() => (event.target.value = ''))} />
          <p className="ex-help">
            Выберите картинку или перетащите её на кнопку. GIF и анимированный WebP движутся в сообщениях там, куда их отправит подписчик: в личных беседах и на других серверах. На этом сервере — неподвижный кадр.
            Перед добавлением можно изменить имя.
          </p>
        </div>
      )}
      {uploaded && (
        <div className="ex-draft">
          <img className="ex-emoji-picture" src={resolveApiUrlMaybe(uploaded.url)} alt="" width={48} height={48} />
          <label className="ex-name-field">
            <span className="sr-only">Имя эмодзи</span>
            <span aria-hidden="true">:</span>
            <input value={name} maxLength={32} placeholder="party" aria-label="Имя эмодзи" onChange={(event) => setName(typedEmojiName(event.target.value))} />
            <span aria-hidden="true">:</span>
          </label>
          <button type="button" className="ex-primary" disabled={adding || !EMOJI_NAME.test(name) || taken || full} onClick={() => void add()}>
            Добавить
          </button>
          <button type="button" className="ex-plain" onClick={() => (setUploaded(null), setName(''))}>
            Отмена
          </button>
        </div>
      )}
      <p className="ex-hint">{hintLine(count, max, name, taken)}</p>
      {reading === 'loading' && !list && (
        <div className="ex-placeholder" aria-busy="true">
          <p className="ex-note">Загружаем эмодзи сервера…</p>
          {[0, 1, 2].map((key) => (
            <div key={key} className="ex-row ex-row-ghost" />
          ))}
        </div>
      )}
      {reading === 'failed' && !list && (
        <ReadFailure text="Набор не загрузился — это не «эмодзи нет»." onRetry={retry} />
      )}
      {list && emoji.length === 0 && (
        <EmptyList title="Эмодзи нет">
          <p>Начните вечеринку, загрузив эмодзи.</p>
        </EmptyList>
      )}
      {live.length > 0 && (
        <>
          <h3 className="ex-heading">
            Эмодзи — {live.length} из {max}
          </h3>
          <ul className="ex-list">{live.map(row)}</ul>
        </>
      )}
      {frozen.length > 0 && (
        <section className="ex-frozen" aria-label={`Заморожено — ${frozen.length}`}>
          <h3 className="ex-heading">Заморожено — {frozen.length}</h3>
          <p className="ex-note">Бустов не хватает на столько эмодзи. Они не удалены: в старых сообщениях видны, но отправлять их нельзя, пока ступень не вернётся.</p>
          <button type="button" className="ex-plain" onClick={() => openBoosts(guildId)}>
            Бусты сервера
          </button>
          <ul className="ex-list">{frozen.map(row)}</ul>
        </section>
      )}
    </section>
  );
}

/** Keyed by the server and the session, so either change starts a clean page. */
export function EmojiSettings({ guildId }: { guildId: string }) {
  const session = useSessionKey();
  return <Page key={`${guildId}|${session}`} guildId={guildId} />;
}
