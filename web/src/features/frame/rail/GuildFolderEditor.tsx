// The folder window of the rail: a new folder from two servers, or a folder's name and colour.
import { useId, useRef, useState } from 'react';
import { BusyButton } from '../../../kit/BusyButton';
import { Modal } from '../../../kit/Modal';
import type { GuildSummary } from '../../../shared/wire/guilds';
import type { GuildRail, RailFolder } from '../../../shared/wire/guildRail';
import * as store from '../../../store';
import type { FolderEditorRequest } from './railMenus';
import { railToast, saveRail } from './railSave';
import '../../../kit/navDialogs.css';

export const FOLDER_GONE_TEXT = 'Папка уже удалена. Откройте список серверов заново.';
export const MEMBERS_CHANGED_TEXT = 'Состав папки изменился. Выберите два доступных сервера заново.';
const UNCONFIRMED_TEXT = 'Сохранение папки не подтверждено. Изменения остались в этом окне.';
const THROWN_TEXT = 'Сохранение папки не подтверждено. Проверьте её после обновления.';
const BUSY_TEXT = 'Предыдущее сохранение папки ещё не завершено.';
const SWATCHES = ['#5865f2', '#3ba55d', '#faa61a', '#ed4245', '#eb459e'];

let saving = false;

interface Props {
  request: FolderEditorRequest;
  rail: GuildRail;
  guilds: readonly GuildSummary[];
  current: () => boolean;
  onClose: () => void;
}

const findFolder = (rail: GuildRail, id: string) => rail.find((node): node is RailFolder => node.kind === 'folder' && node.id === id);

/** The rail with the two servers out of their folders and together in a new one, at the first's place. */
export function railWithNewFolder(rail: GuildRail, firstId: string, secondId: string, folder: Pick<RailFolder, 'id' | 'name' | 'color'>): GuildRail {
  const known = new Set(rail.flatMap((node) => (node.kind === 'guild' ? [node.id] : node.guildIds)));
  if (firstId === secondId || !known.has(firstId) || !known.has(secondId)) throw new Error(MEMBERS_CHANGED_TEXT);
  let next = store.detachRailGuild(store.detachRailGuild(rail, firstId), secondId);
  next = store.combineGuildRail(next, `guild:${secondId}`, `guild:${firstId}`, folder.id);
  return next.map((node) => (node.kind === 'folder' && node.id === folder.id ? { ...node, name: folder.name, color: folder.color, collapsed: false } : node));
}

export function GuildFolderEditor({ request, rail, guilds, current, onClose }: Props) {
  const editing = request.mode === 'edit' ? findFolder(rail, request.folderId) : undefined;
  const [name, setName] = useState(editing?.name ?? store.NEW_FOLDER_NAME);
  const [colour, setColour] = useState<string | null>(editing?.color ?? null);
  const others = request.mode === 'create' ? guilds.filter((guild) => guild.id !== request.guildId) : [];
  const [second, setSecond] = useState(others[0]?.id ?? '');
  const [busy, setBusy] = useState(false);
  const picker = useRef<HTMLInputElement>(null);
  const nameId = useId();
  const secondId = useId();
  const custom = colour !== null && !SWATCHES.includes(colour) ? colour : null;
  const ready = name.trim() !== '' && (request.mode === 'edit' || second !== '');

  const submit = async () => {
    if (!ready || busy) return;
    if (saving) return railToast(BUSY_TEXT);
    const trimmed = name.trim();
    const change = (now: GuildRail): GuildRail => {
      if (request.mode === 'edit') {
        if (!findFolder(now, request.folderId)) throw new Error(FOLDER_GONE_TEXT);
        return now.map((node) => (node.kind === 'folder' && node.id === request.folderId ? { ...node, name: trimmed, color: colour } : node));
      }
      return railWithNewFolder(now, request.guildId, second, { id: crypto.randomUUID(), name: trimmed, color: colour });
    };
    saving = true;
    setBusy(true);
    try {
      const accepted = await saveRail(rail, change, { quiet: true });
      if (!current()) return;
      if (accepted) onClose();
      else railToast(UNCONFIRMED_TEXT);
    } catch (error) {
      if (current()) railToast(error instanceof Error && (error.message === FOLDER_GONE_TEXT || error.message === MEMBERS_CHANGED_TEXT) ? error.message : THROWN_TEXT);
    } finally {
      saving = false;
      setBusy(false);
    }
  };

  const swatch = (value: string | null, label: string) => (
    <button key={value ?? 'theme'} type="button" className="colour-swatch" role="radio" aria-checked={colour === value} aria-label={label} style={value ? { background: value } : undefined} data-theme-colour={value === null ? '' : undefined} onClick={() => setColour(value)} />
  );

  return (
    <Modal
      title={request.mode === 'create' ? 'Создать папку' : 'Настройки папки'}
      onClose={onClose}
      можноЗакрыть={() => !busy}
      footer={
        <>
          <button type="button" className="button" disabled={busy} onClick={onClose}>
            Отмена
          </button>
          <BusyButton className="button primary" busy={busy} disabled={!ready} onClick={() => void submit()}>
            {request.mode === 'create' ? 'Создать папку' : 'Сохранить'}
          </BusyButton>
        </>
      }
    >
      <form
        className="nav-form"
        inert={busy ? true : undefined}
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <label className="nav-field" htmlFor={nameId}>
          Название папки
        </label>
        <input id={nameId} className="nav-input" value={name} maxLength={100} onChange={(event) => setName(event.target.value)} />
        {request.mode === 'create' ? (
          <>
            <label className="nav-field" htmlFor={secondId}>
              Добавить сервер
            </label>
            <select id={secondId} className="nav-input" value={second} onChange={(event) => setSecond(event.target.value)}>
              {others.map((guild) => (
                <option key={guild.id} value={guild.id}>
                  {guild.name}
                </option>
              ))}
            </select>
          </>
        ) : null}
        <div className="nav-field" id={`${nameId}-colour`}>
          Цвет папки
        </div>
        <div className="colour-row" role="radiogroup" aria-labelledby={`${nameId}-colour`}>
          {swatch(null, 'Цвет темы')}
          {SWATCHES.map((value) => swatch(value, `Цвет ${value}`))}
          <button type="button" className="colour-swatch custom" aria-label={custom ? `Свой цвет ${custom} — изменить` : 'Выбрать другой цвет'} style={custom ? { background: custom } : undefined} onClick={() => picker.current?.click()}>
            +
          </button>
          <input ref={picker} type="color" className="folder-colour-input" tabIndex={-1} aria-hidden="true" value={custom ?? '#5865f2'} onChange={(event) => setColour(event.target.value)} />
        </div>
      </form>
    </Modal>
  );
}
