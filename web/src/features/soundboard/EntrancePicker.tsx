// "Выберите звук входа": the user picks the sound that plays when they enter a voice channel, for
// one scope: a built-in sound or one of their servers' sounds, auditioned for themselves only,
// each server sound checked against its server's fresh set before it is chosen, heard or saved.
import { MagnifyingGlass, Play, Stop } from '@phosphor-icons/react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { Modal } from '../../kit/Modal';
import { captureSessionOwner } from '../../services/session/useSession';
import { useApp } from '../../store';
import { useVoice } from '../../store/voice';
import { createSetCheck } from './entranceCheck';
import { entranceSections, type ListState } from './entranceSections';
import type { Tile } from './panelSections';
import { soundboardVolume } from './soundboardLink';
import { soundPlayer } from './soundPlayer';
import { moveFocusBetweenTiles, SoundTile } from './SoundTile';
import { useSoundSets, загрузитьМои, загрузитьНабор } from './soundSets';
import './soundboard.css';

/** What saving answered: stored and confirmed, not confirmed, or not allowed at the moment. */
export type EntranceSaveResult = 'сохранено' | 'не подтверждено' | 'недоступно';

export interface EntrancePickerProps {
  /** Whom the choice is for: "Все серверы" or the server's name. */
  target: string;
  /** The key chosen now: a built-in id, "{guildId}:{soundId}", or "" for none. */
  initialKey: string;
  onSave(key: string): Promise<EntranceSaveResult>;
  onClose(): void;
}

const SAVE_UNCONFIRMED = 'Не удалось подтвердить сохранение. Проверьте выбор в настройках.';
const GONE_ALERT = 'Этот звук больше недоступен. Выберите другой или снимите его.';
const UNAVAILABLE_ALERT = 'Выбор временно недоступен. Закройте окно и нажмите «Проверить выбор» в настройках.';

const LIST_TEXTS: Record<Exclude<ListState, null>, string> = {
  грузится: 'Загружаем звуки серверов…',
  отказ: 'Не удалось загрузить звуки серверов.',
  'не загружены': 'Звуки серверов ещё не загружены.',
  пусто: 'На ваших серверах пока нет доступных звуков. Можно выбрать звук QUORIN.',
  'не найдено': 'Ничего не найдено. Попробуйте другое название.',
};

const newSetCheck = () =>
  createSetCheck({
    now: () => Date.now(),
    load: (guildId, owner) => загрузитьНабор(guildId, true, owner),
    setOf: (guildId) => useSoundSets.getState().наборы[guildId],
  });

export function EntrancePicker({ target, initialKey, onSave, onClose }: EntrancePickerProps) {
  const [owner] = useState(captureSessionOwner);
  const [checkTile] = useState(newSetCheck);
  const mine = useSoundSets((state) => state.мои);
  const sets = useSoundSets((state) => state.наборы);
  const guilds = useApp((state) => state.guilds);
  const [search, setSearch] = useState('');
  const [chosen, setChosen] = useState(initialKey);
  const [said, say] = useState<string | null>(null);
  const [alert, setAlert] = useState<string | null>(null);
  const [auditioning, setAuditioning] = useState(false);
  const [saving, setSaving] = useState(false);
  const grid = useRef<HTMLDivElement>(null);

  useEffect(() => void загрузитьМои(), []);
  useEffect(() => () => soundPlayer().stopAllSounds(), []);

  const { sections, state } = useMemo(
    () => entranceSections({ mine, sets, search, nameOf: (id) => guilds.find((guild) => guild.id === id)?.name ?? null }),
    [mine, sets, search, guilds],
  );
  const tiles = useMemo(() => new Map(sections.flatMap((section) => section.tiles.map((tile) => [tile.key, tile] as const))), [sections]);
  const current = chosen === '' ? null : (tiles.get(chosen) ?? null);
  // A server sound that was chosen before but is no longer offered once the sounds have loaded.
  const gone = chosen !== '' && current === null && search === '' && state !== 'грузится' && state !== 'отказ' && state !== 'не загружены';

  /** Whether the tile may be used now; when not, the reason has been said. */
  const usable = async (tile: Tile): Promise<boolean> => {
    if (tile.lockReason) {
      say(tile.lockReason);
      return false;
    }
    const refusal = await checkTile(tile, owner);
    if (refusal) say(refusal);
    return refusal === null;
  };

  const choose = async (tile: Tile | null) => {
    setAlert(null);
    if (tile === null) {
      setChosen('');
      say('Выбрано: без звука. Нажмите «Сохранить».');
      return;
    }
    if (!(await usable(tile))) return;
    setChosen(tile.key);
    say(`Выбран звук «${tile.name}». Нажмите «Сохранить».`);
  };

  const audition = async () => {
    if (!current || !(await usable(current))) return;
    const volume = soundboardVolume();
    if (volume <= 0) {
      say('Громкость панели — 0%. Увеличьте её в настройках.');
      return;
    }
    say(`Подготовка предпрослушивания «${current.name}»…`);
    try {
      const result = await soundPlayer().previewSound({ s: current.soundId, f: current.url, o: current.startMs, l: current.url ? current.durationMs : undefined, v: current.volume }, volume * useVoice.getState().outputVolume);
      setAuditioning(result === 'играет');
      say(result === 'играет' ? `Предпрослушивание «${current.name}» начато. Слышите только вы.` : 'Не удалось прослушать этот звук. Попробуйте ещё раз.');
    } catch {
      say('Не удалось прослушать звук.');
    }
  };

  const stopAudition = () => {
    soundPlayer().stopAllSounds();
    setAuditioning(false);
    say('Предпрослушивание остановлено.');
  };

  const save = async () => {
    if (gone) {
      setAlert(GONE_ALERT);
      return;
    }
    setSaving(true);
    try {
      if (current && !(await usable(current))) return;
      const result = await onSave(chosen);
      if (result === 'сохранено') onClose();
      else if (result === 'недоступно') setAlert(UNAVAILABLE_ALERT);
      else say(SAVE_UNCONFIRMED);
    } finally {
      setSaving(false);
    }
  };

  const footer = (
    <>
      <button type="button" className="button" disabled={chosen === '' || saving} onClick={() => void choose(null)}>
        Снять звук
      </button>
      {auditioning ? (
        <button type="button" className="button" onClick={stopAudition}>
          <Stop size={16} aria-hidden /> Остановить предпрослушивание
        </button>
      ) : (
        <button type="button" className="button" disabled={!current || saving} onClick={() => void audition()}>
          <Play size={16} aria-hidden /> Прослушать
        </button>
      )}
      <button type="button" className="button primary" disabled={saving} onClick={() => void save()}>
        {saving ? 'Сохранение…' : 'Сохранить'}
      </button>
    </>
  );

  return (
    <Modal title="Выберите звук входа" подпись={`${target} · предпрослушивание слышите только вы`} onClose={onClose} footer={footer} className="sb-entrance" фокусСначала="поле">
      <label className="sb-search">
        <MagnifyingGlass size={16} aria-hidden />
        <input type="search" placeholder="Найдите идеальный звук" aria-label="Найдите идеальный звук" value={search} onChange={(event) => setSearch(event.target.value)} />
      </label>
      {alert || gone ? (
        <p className="sb-alert" role="alert">
          {alert ?? GONE_ALERT}
        </p>
      ) : null}
      <div ref={grid} className="sb-entrance-list" role="radiogroup" aria-label="Звуки входа">
        {sections.map((section) => (
          <section key={section.id} className="sb-section" aria-label={section.title}>
            <h3 className="sb-section-title">{section.title}</h3>
            <div className="sb-grid">
              {section.tiles.map((tile) => (
                <SoundTile key={tile.key} tile={tile} checked={tile.key === chosen} onPress={(item) => void choose(item)} onKey={(event) => moveFocusBetweenTiles(event, grid.current)} />
              ))}
            </div>
          </section>
        ))}
        {state ? (
          <div className="sb-list-state">
            <p>{LIST_TEXTS[state]}</p>
            {state === 'отказ' || state === 'не загружены' ? (
              <button type="button" className="set-link" onClick={() => void загрузитьМои(true)}>
                {state === 'отказ' ? 'Повторить загрузку' : 'Загрузить звуки'}
              </button>
            ) : null}
          </div>
        ) : null}
      </div>
      <p className="sb-status" role="status" aria-live="polite">
        {said}
      </p>
    </Modal>
  );
}
