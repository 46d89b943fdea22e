// The "Стикеры" page of a server's settings: the places per server level, drafts made from chosen
// files (uploaded one after another), the library with its frozen stickers, edits, deletions and
// the server's on/off switch. One sticker action runs at a time.
import { useEffect, useRef, useState, type DragEvent } from 'react';
import { ConfirmDialog } from '../../../kit/confirm';
import { notice } from '../../../kit/notice';
import { Toggle } from '../../../kit/Toggle';
import { captureSessionOwner } from '../../../services/session/useSession';
import { потолок, УРОВНИ_СЕРВЕРА } from '../../../shared/ceilings';
import { parseImageTransform } from '../../../shared/messages';
import { ФОРМА_ПУТИ_СТИКЕРА, подписьСтикера, type GuildSticker } from '../../../shared/wire/bots';
import { createSticker, deleteSticker, editSticker, enableStickers, openBoosts, STICKER_LIMITS, uploadStickerImage, useApp, useStickerLibraries } from '../../../store';
import { fetchBackImage, sizeFromHeader, useImageEditor } from '../../chat';
import { proposedStickerName } from './expressionNames';
import { expressionRights, mayChange } from './expressionRights';
import { StickerCard, fieldProblem, type CardFile, type StickerFields } from './StickerCard';
import { STICKER_TYPES, takeStickerFiles } from './stickerBatch';
import { useSessionKey } from './usePageRights';
import './expressions.css';
import { EmptyList, ReadFailure } from './ListStates';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

export interface StickerSettingsProps {
  guildId: string;
  myId: string;
  myPerms: number;
}

interface Draft {
  key: number;
  file: File;
  fields: StickerFields;
  card: CardFile;
  url: string | null;
}

const TOAST = 'Стикеры';
const HEADER_PEEK = 64;
const HELP = `PNG, анимированный PNG, GIF, WebP или JPEG — до ${STICKER_LIMITS.side}×${STICKER_LIMITS.side}, анимация до ${STICKER_LIMITS.durationMs / 1000} с и ${STICKER_LIMITS.bytes / 1024} КБ. Можно выбрать или перетащить сюда до ${STICKER_LIMITS.batch} файлов разом.`;
const INTERRUPTED = 'Подготовка прервана. Уберите этот черновик и выберите файл снова.';
const NOT_PICTURE = 'Это не картинка. Подойдут PNG, JPEG, GIF и WebP.';
const TOO_HEAVY = `Файл больше ${STICKER_LIMITS.staticInputBytes / 1024 / 1024} МБ — выберите картинку полегче.`;

/** The picture's own header decides, never its name or claimed type. */
async function pictureProblem(file: File): Promise<string | null> {
  if (file.size > STICKER_LIMITS.staticInputBytes) return TOO_HEAVY;
  const head = new Uint8Array(await file.slice(0, HEADER_PEEK).arrayBuffer());
  return sizeFromHeader(head) === null ? NOT_PICTURE : null;
}

// The sticker editor frames a square at the stored side and keeps a whole picture or an APNG as it is.
const REFRAME = { title: 'Изменить стикер', aspect: 1, shape: 'rect', outWidth: STICKER_LIMITS.side, allowFullImage: true, maxBytes: STICKER_LIMITS.staticInputBytes, supportsApng: true } as const;

// A stored sticker is framed again from its picture on the service; a read that hangs gives up.
const FETCH_MS = 30_000;
const storedPicture = (sticker: GuildSticker) => async () => {
  const limit = new AbortController();
  const timer = setTimeout(() => limit.abort(), FETCH_MS);
  try {
    return await fetchBackImage(sticker.url, sticker.url.slice(sticker.url.lastIndexOf('/') + 1), STICKER_LIMITS.staticInputBytes, limit.signal, ФОРМА_ПУТИ_СТИКЕРА);
  } finally {
    clearTimeout(timer);
  }
};

const emptyFields = (fileName: string): StickerFields => ({ name: proposedStickerName(fileName), emoji: '', description: '', tags: '' });
const fieldsOf = (sticker: GuildSticker): StickerFields => ({ name: sticker.name, emoji: sticker.emoji, description: sticker.description, tags: sticker.tags });

function PlacesLadder({ level, max }: { level: string | null; max: number }) {
  const steps = УРОВНИ_СЕРВЕРА.map((step) => ({ step, places: потолок('стикеров на сервер', step) }));
  const at = level !== null ? steps.findIndex((item) => item.step === level) : steps.findIndex((item) => item.places === max);
  const next = at >= 0 && at < steps.length - 1 ? steps[at + 1] : null;
  return (
    <div className="ex-ladder">
      <ol aria-label="Места по ступеням сервера">
        {steps.map((item, index) => (
          <li key={item.step} className={index === at ? 'ex-step ex-step-now' : index < at ? 'ex-step ex-step-below' : 'ex-step'} aria-current={index === at ? 'step' : undefined}>
            <span>{item.step}</span>
            <strong>{item.places}</strong>
          </li>
        ))}
      </ol>
      {next && (
        <p className="ex-note">
          Следующая ступень — {next.places} мест.{' '}
          <button type="button" className="ex-link" onClick={() => openBoosts()}>
            Бусты сервера
          </button>
        </p>
      )}
    </div>
  );
}

function StickerRow({ sticker, mayEdit, onEdit, onDelete }: { sticker: GuildSticker; mayEdit: boolean; onEdit: () => void; onDelete: () => void }) {
  const details = [sticker.description, sticker.tags].filter((part) => part !== '').join(' · ');
  return (
    <li className="ex-row ex-sticker-row">
      <img className="ex-sticker-picture" src={resolveApiUrlMaybe(sticker.url)} alt={подписьСтикера(sticker)} width={64} height={64} loading="lazy" />
      <span className="ex-row-text">
        <span className="ex-row-name">
          {sticker.emoji} {sticker.name}
        </span>
        {details && <span className="ex-row-meta">{details}</span>}
      </span>
      {mayEdit && !sticker.frozen && (
        <button type="button" className="ex-plain" aria-label={`Изменить стикер «${sticker.name}»`} onClick={onEdit}>
          Изменить
        </button>
      )}
      {mayEdit && (
        <button type="button" className="ex-danger" aria-label={`Удалить стикер «${sticker.name}»`} onClick={onDelete}>
          Удалить
        </button>
      )}
    </li>
  );
}

type Reading = 'loading' | 'есть' | 'не-пришло' | 'нет-доступа';

function Page({ guildId, myId, myPerms }: StickerSettingsProps) {
  const library = useStickerLibraries((state) => state.библиотеки[guildId] ?? null);
  const level = useApp((state) => (state.guild?.id === guildId ? state.guild.level ?? null : null));
  const [reading, setReading] = useState<Reading>('loading');
  const [drafts, setDrafts] = useState<Draft[]>([]);
  const [note, setNote] = useState<string | null>(null);
  const [editing, setEditing] = useState<{ sticker: GuildSticker; fields: StickerFields; url?: string; file?: File; card: CardFile } | null>(null);
  const { edit, editor } = useImageEditor();
  const [busy, setBusy] = useState(false);
  const claimed = useRef(false);
  const keys = useRef(0);
  const owner = useRef(captureSessionOwner());
  const chooser = useRef<HTMLInputElement>(null);
  const previews = useRef(new Set<string>());
  // Rights are read at the moment an action starts, from the latest props.
  const perms = useRef(myPerms);
  useEffect(() => {
    perms.current = myPerms;
  }, [myPerms]);
  const rights = expressionRights(myPerms);

  const load = async () => {
    const result = await useStickerLibraries.getState().загрузить(guildId, true, owner.current);
    if (owner.current()) setReading(result);
  };
  const retry = () => {
    setReading('loading');
    void load();
  };
  useEffect(() => {
    void load();
    const urls = previews.current;
    return () => {
      for (const url of urls) URL.revokeObjectURL(url);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the page is keyed by its server
  }, []);
  useEffect(() => {
    if (reading !== 'не-пришло') return;
    const again = () => void load();
    window.addEventListener('online', again);
    return () => window.removeEventListener('online', again);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- bound to the failed state only
  }, [reading]);

  /** Claims the page for one action; a second one meanwhile is refused. */
  const claim = async <T,>(action: () => Promise<T>): Promise<T | undefined> => {
    if (claimed.current) {
      notice('Дождитесь завершения предыдущего действия со стикерами.', TOAST, 'отказ');
      return undefined;
    }
    claimed.current = true;
    setBusy(true);
    try {
      return await action();
    } finally {
      claimed.current = false;
      if (owner.current()) setBusy(false);
    }
  };

  const patchDraft = (key: number, change: Partial<Omit<Draft, 'card'>> & { card?: Partial<CardFile> }) => setDrafts((list) => list.map((draft) => (draft.key === key ? { ...draft, ...change, card: { ...draft.card, ...change.card } } : draft)));
  const preview = (file: File) => {
    const url = URL.createObjectURL(file);
    previews.current.add(url);
    return url;
  };
  const dropDraft = (key: number) =>
    setDrafts((list) => {
      const gone = list.find((draft) => draft.key === key);
      if (gone?.card.preview) {
        URL.revokeObjectURL(gone.card.preview);
        previews.current.delete(gone.card.preview);
      }
      return list.filter((draft) => draft.key !== key);
    });

  /** Each draft's picture is checked and uploaded in turn; a session change stops the rest. */
  const prepare = async (batch: Draft[]) => {
    for (const [index, draft] of batch.entries()) {
      if (!owner.current()) {
        for (const left of batch.slice(index)) patchDraft(left.key, { card: { state: 'failed', error: INTERRUPTED } });
        return;
      }
      const problem = await pictureProblem(draft.file);
      if (problem) {
        patchDraft(draft.key, { card: { state: 'failed', error: problem } });
        continue;
      }
      patchDraft(draft.key, { card: { preview: preview(draft.file) } });
      const uploaded = await uploadStickerImage(draft.file);
      if (!owner.current()) continue;
      if (uploaded.ok) patchDraft(draft.key, { url: uploaded.url, card: { state: 'ready', error: null } });
      else patchDraft(draft.key, { card: { state: 'failed', error: uploaded.текст } });
    }
  };

  const stickers = library?.stickers ?? [];
  const live = stickers.filter((sticker) => !sticker.frozen);
  const frozen = stickers.filter((sticker) => sticker.frozen);
  const max = library?.max ?? 0;
  const free = Math.max(0, max - stickers.length);

  const choose = (given: File[]) =>
    void claim(async () => {
      if (!expressionRights(perms.current).mayAdd) return;
      const taken = takeStickerFiles(given, free, drafts.length);
      setNote(taken.note);
      const batch = taken.files.map((file): Draft => {
        keys.current += 1;
        return { key: keys.current, file, url: null, fields: emptyFields(file.name), card: { preview: null, fileName: file.name, state: 'preparing', error: null } };
      });
      setDrafts((list) => [...list, ...batch]);
      await prepare(batch);
    });

  const addOne = async (draft: Draft): Promise<boolean> => {
    if (!draft.url || !expressionRights(perms.current).mayAdd) return false;
    const result = await createSticker(guildId, { ...draft.fields, url: draft.url });
    if (!owner.current()) return false;
    if (!result.ok) {
      notice(result.текст, TOAST, 'отказ');
      return false;
    }
    dropDraft(draft.key);
    return true;
  };
  const ready = drafts.filter((draft) => draft.card.state === 'ready' && fieldProblem(draft.fields) === null);
  const addAll = () =>
    void claim(async () => {
      for (const draft of ready) if (!(await addOne(draft))) return;
    });

  const saveEdit = () =>
    void claim(async () => {
      if (!editing) return;
      const { sticker, fields } = editing;
      if (!mayChange(expressionRights(perms.current), myId, sticker.createdBy)) return;
      const changed: Partial<StickerFields> & { url?: string } = Object.fromEntries((Object.keys(fields) as (keyof StickerFields)[]).filter((key) => fields[key] !== sticker[key]).map((key) => [key, fields[key]]));
      if (editing.url) changed.url = editing.url;
      if (Object.keys(changed).length === 0) return setEditing(null);
      const result = await editSticker(guildId, sticker.id, changed);
      if (!owner.current()) return;
      if (result.ok) setEditing(null);
      else notice(result.текст, TOAST, 'отказ');
    });

  /** A new picture for the sticker being edited: checked and uploaded, sent with the save. */
  const replace = (file: File) =>
    void claim(async () => {
      const card = (change: Partial<CardFile>) => setEditing((now) => now && { ...now, card: { ...now.card, ...change } });
      card({ state: 'preparing', error: null, fileName: file.name });
      const problem = await pictureProblem(file);
      const uploaded = problem ? null : await uploadStickerImage(file);
      if (!owner.current()) return;
      if (uploaded?.ok) {
        setEditing((now) => now && { ...now, url: uploaded.url, file });
        card({ state: 'ready', preview: preview(file) });
      } else card({ state: 'failed', error: problem ?? (uploaded && !uploaded.ok ? uploaded.текст : null) });
    });

  /** The picture framed again in the sticker editor (a stored one read back first); the framed result is uploaded in its place. */
  const reframe = (source: File | (() => Promise<File | string>), allowed: () => boolean, card: (change: Partial<CardFile>) => void, took: (url: string) => void) =>
    void claim(async () => {
      if (!allowed()) return;
      const result = await edit(source, owner.current, REFRAME);
      if (!result || !owner.current()) return;
      if ('error' in result) return notice(result.error, TOAST, 'отказ');
      card({ state: 'preparing', error: null, preview: preview(result.preview) });
      const transform = result.editToken ? (parseImageTransform(result.editToken) ?? undefined) : undefined;
      const uploaded = await uploadStickerImage(result.file, transform);
      if (!owner.current()) return;
      if (uploaded.ok) {
        took(uploaded.url);
        card({ state: 'ready' });
      } else card({ state: 'failed', error: uploaded.текст });
    });
  const reframeDraft = (draft: Draft) =>
    reframe(draft.file, () => expressionRights(perms.current).mayAdd, (change) => patchDraft(draft.key, { card: change }), (url) => patchDraft(draft.key, { url }));
  const reframeEditing = (source: File | (() => Promise<File | string>), sticker: GuildSticker) =>
    reframe(source, () => mayChange(expressionRights(perms.current), myId, sticker.createdBy), (change) => setEditing((now) => now && { ...now, card: { ...now.card, ...change } }), (url) => setEditing((now) => now && { ...now, url }));

  const remove = (sticker: GuildSticker) =>
    void claim(async () => {
      const sure = await ConfirmDialog({
        title: `Удалить стикер «${sticker.name}»?`,
        message: 'Он пропадёт и из сообщений, где его отправляли: вместо картинки будет строка «Стикер удалён».',
        confirmLabel: 'Удалить',
        danger: true,
      });
      if (!sure || !owner.current() || !mayChange(expressionRights(perms.current), myId, sticker.createdBy)) return;
      const result = await deleteSticker(guildId, sticker.id);
      if (owner.current() && !result.ok) notice(result.текст, TOAST, 'отказ');
    });

  const toggle = () =>
    void claim(async () => {
      if (!library || !expressionRights(perms.current).mayManage) return;
      const result = await enableStickers(guildId, !library.enabled);
      if (owner.current() && !result.ok) notice(result.текст, TOAST, 'отказ');
    });

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    if (rights.mayAdd) choose(Array.from(event.dataTransfer.files));
  };
  const hint = library && (stickers.length >= max ? `Занято ${stickers.length} из ${max} — удалите лишние или поднимите ступень бустами.` : `${stickers.length} из ${max}. Подсказывается по связанному эмодзи, ищется по имени и тегам.`);
  const row = (sticker: GuildSticker) => (
    <StickerRow
      key={sticker.id}
      sticker={sticker}
      mayEdit={mayChange(rights, myId, sticker.createdBy)}
      onEdit={() => setEditing({ sticker, fields: fieldsOf(sticker), card: { preview: sticker.url, fileName: sticker.name, state: 'ready', error: null } })}
      onDelete={() => remove(sticker)}
    />
  );

  return (
    <section className="ex-page" aria-label="Стикеры" onDragOver={(event) => event.preventDefault()} onDrop={onDrop}>
      {editor}
      <p className="ex-lead">Стикеры отправляют все участники сервера. Подписчики могут отправлять их и на других серверах, и в личных сообщениях.</p>
      {library && <PlacesLadder level={level} max={max} />}
      {rights.mayManage && library && (
        <Toggle label="Стикеры на сервере" desc="Выключенные не отправляются и не видны в выборе. Уже отправленные остаются в сообщениях." on={library.enabled} busy={busy} onToggle={toggle} />
      )}
      {rights.mayAdd && (
        <div className="ex-upload">
          <button type="button" className="ex-primary" disabled={busy || !library} onClick={() => chooser.current?.click()}>
            {busy && drafts.some((draft) => draft.card.state === 'preparing') ? 'Загружаем…' : 'Загрузить стикеры'}
          </button>
          <input
            ref={chooser}
            type="file"
            multiple
            hidden
            accept={STICKER_TYPES.join(',')}
            aria-label="Файлы стикеров"
            onChange={(event) => {
              choose(Array.from(event.target.files ?? []));
              event.target.value = '';
            }}
          />
          <p className="ex-help">{HELP}</p>
        </div>
      )}
      {note && (
        <p className="ex-note" role="status">
          {note}
        </p>
      )}
      {drafts.map((draft) => (
        <StickerCard
          key={draft.key}
          title={`Черновик: ${draft.card.fileName}`}
          fields={draft.fields}
          file={draft.card}
          action="Добавить"
          busy={busy}
          onChange={(fields) => patchDraft(draft.key, { fields })}
          onReframe={draft.card.preview ? () => reframeDraft(draft) : undefined}
          onSubmit={() => void claim(() => addOne(draft))}
          onCancel={() => dropDraft(draft.key)}
        />
      ))}
      {ready.length > 1 && (
        <button type="button" className="ex-primary" disabled={busy} onClick={addAll}>
          Добавить все ({ready.length})
        </button>
      )}
      {hint && <p className="ex-hint">{hint}</p>}
      {editing && (
        <StickerCard
          title={`Стикер «${editing.sticker.name}»`}
          fields={editing.fields}
          file={editing.card}
          action="Сохранить"
          busy={busy}
          onChange={(fields) => setEditing({ ...editing, fields })}
          onReplace={replace}
          onReframe={() => reframeEditing(editing.file ?? storedPicture(editing.sticker), editing.sticker)}
          onSubmit={saveEdit}
          onCancel={() => setEditing(null)}
        />
      )}
      {reading === 'loading' && !library && <p className="ex-note">Загружаем стикеры сервера…</p>}
      {reading === 'нет-доступа' && <p className="ex-failure">Стикеры этого сервера вам недоступны.</p>}
      {reading === 'не-пришло' && library && <p className="ex-note ex-warn">Не удалось обновить стикеры. Показана прежняя библиотека.</p>}
      {reading === 'не-пришло' && !library && (
        <ReadFailure text="Стикеры не загрузились — это не «стикеров нет»." onRetry={retry} />
      )}
      {library && stickers.length === 0 && (
        <EmptyList title="Стикеров нет">
          <p>{rights.mayAdd ? 'Загрузите первый — его сразу увидят все в выборе стикеров.' : 'Заводить стикеры может тот, у кого есть право «Заводить эмодзи».'}</p>
        </EmptyList>
      )}
      {live.length > 0 && (
        <>
          <h3 className="ex-heading">
            Стикеры — {live.length} из {max}
          </h3>
          <ul className="ex-list">{live.map(row)}</ul>
        </>
      )}
      {frozen.length > 0 && (
        <section className="ex-frozen" aria-label={`Заморожено — ${frozen.length}`}>
          <h3 className="ex-heading">Заморожено — {frozen.length}</h3>
          <p className="ex-note">Бустов не хватает на столько стикеров. Они не удалены: в старых сообщениях видны, но отправлять их нельзя, пока ступень не вернётся.</p>
          <button type="button" className="ex-plain" onClick={() => openBoosts(guildId)}>
            Бусты сервера
          </button>
          <ul className="ex-list">{frozen.map(row)}</ul>
        </section>
      )}
    </section>
  );
}

/** Keyed by the server and the session, so either change starts a clean page without drafts. */
export function StickerSettings(props: StickerSettingsProps) {
  const session = useSessionKey();
  return <Page key={`${props.guildId}|${session}`} {...props} />;
}
