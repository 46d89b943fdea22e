// "Что показать": the shell's windows and screens with live thumbnails, the cameras, the stream
// mode and picture size, and sound. A pick is checked against a fresh list before it is handed on.
import { useEffect, useMemo, useRef, useState } from 'react';
import { AppWindow, Gear, Monitor } from '@phosphor-icons/react';
import { Modal } from '../../../kit/Modal';
import { pushLayer } from '../../../kit/layers';
import { usePageForeground } from '../../../kit/visibility';
import type { NativeSourceEntry } from '../../../store/voice';
import { ScreenQualityPicker } from '../ScreenQualityPicker';
import {
  appSoundNote,
  checkPick,
  emptyText,
  initialMode,
  initialSize,
  LAST_SOURCE_KEY,
  LIST_FAILED,
  listTab,
  MODE_KEY,
  MODES,
  presetLabel,
  presetOf,
  readStored,
  SEARCH_FROM,
  SIZES,
  TAB_NAMES,
  tabOfSource,
  THUMBNAIL_EVERY_MS,
  THUMBNAIL_SIDE,
  THUMBNAILS_FOR,
  tileLabel,
  writeStored,
  CHECK_FAILED,
  type PickerTab,
  type PictureSize,
  type StreamMode,
} from './pickerRules';
import { listSources, sourceShots, stopSourceShots, type SourceShot } from './sourceClient';
import { CameraTab } from './CameraTab';
import { SourceThumbnail } from './SourceThumbnail';
import './screen.css';

export type ScreenPick = { вид: 'источник'; источник: NativeSourceEntry; качество: string; безЗвука: boolean } | { вид: 'камера'; устройство: string };

export interface ScreenSourcePickerProps {
  onClose(): void;
  onPick(pick: ScreenPick): void;
  isCurrent(): boolean;
  качество: string;
  отказ?: string | null;
  заметкаЭкрана?: string | null;
  источникиИз?: () => Promise<NativeSourceEntry[] | null>;
  превьюИз?: (ids: readonly string[], maxSide: number) => Promise<SourceShot[]>;
  stopPreview?: () => void;
}

const FOCUS_TRIES_MS = [0, 90, 220, 450];

const stillCurrent = (isCurrent: () => boolean) => {
  try {
    return isCurrent();
  } catch {
    return false;
  }
};

export function ScreenSourcePicker(props: ScreenSourcePickerProps) {
  const { onClose, onPick, isCurrent, качество, отказ = null, заметкаЭкрана = null, источникиИз = listSources, превьюИз = sourceShots, stopPreview = stopSourceShots } = props;
  const lastId = useMemo(() => readStored(LAST_SOURCE_KEY), []);
  const [tab, setTab] = useState<PickerTab>('window');
  const [size, setSize] = useState<PictureSize>(() => initialSize(качество));
  const [mode, setMode] = useState<StreamMode>(() => initialMode(readStored(MODE_KEY), качество));
  const [custom, setCustom] = useState(качество);
  const [withoutSound, setWithoutSound] = useState(false);
  const [sources, setSources] = useState<NativeSourceEntry[] | null | undefined>(undefined);
  const [search, setSearch] = useState('');
  const [shots, setShots] = useState<Map<string, SourceShot>>(() => new Map());
  const [checking, setChecking] = useState<string | null>(null);
  const [errors, setErrors] = useState<Record<string, string>>({});
  const [hovered, setHovered] = useState<string | null>(null);
  const [panelOpen, setPanelOpen] = useState(false);
  const pickRun = useRef(0);
  const grid = useRef<HTMLDivElement>(null);
  const foreground = usePageForeground();
  const preset = presetOf(mode, size, custom);

  useEffect(() => {
    let live = true;
    void источникиИз().then((list) => {
      if (!live) return;
      setSources(list);
      const last = list?.find((source) => source.id === lastId);
      if (last) setTab(tabOfSource(last.id));
    });
    return () => {
      live = false;
    };
  }, [источникиИз, lastId]);

  useEffect(() => {
    if (!sources) return;
    const timers = FOCUS_TRIES_MS.map((ms) =>
      setTimeout(() => {
        const dialog = grid.current?.closest('.ssp');
        const active = document.activeElement;
        // Focus the user moved themselves (anywhere but a tab) stays where it is.
        if (!dialog || (active && dialog.contains(active) && active.getAttribute('role') !== 'tab' && !active.matches('.ssp-search input, .ssp-tile'))) return;
        dialog.querySelector<HTMLElement>('.ssp-search input, .ssp-tile:not(:disabled)')?.focus();
      }, ms),
    );
    return () => timers.forEach(clearTimeout);
  }, [sources]);

  const listed = useMemo(() => (sources && tab !== 'camera' ? listTab(sources, tab, search, lastId) : []), [sources, tab, search, lastId]);
  const thumbKey = listed
    .slice(0, THUMBNAILS_FOR)
    .map((source) => source.id)
    .join('\n');

  useEffect(() => {
    const thumbIds = thumbKey === '' ? [] : thumbKey.split('\n');
    if (!foreground || tab === 'camera' || отказ !== null || thumbIds.length === 0) return;
    let live = true;
    let busy = false;
    const fetchShots = () => {
      if (busy) return;
      busy = true;
      void превьюИз(thumbIds, THUMBNAIL_SIDE).then((got) => {
        busy = false;
        if (!live || got.length === 0) return;
        setShots((before) => {
          const next = new Map(before);
          for (const shot of got) next.set(shot.id, shot);
          return next;
        });
      });
    };
    fetchShots();
    const timer = setInterval(fetchShots, THUMBNAIL_EVERY_MS);
    return () => {
      live = false;
      clearInterval(timer);
      stopPreview();
    };
  }, [foreground, tab, отказ, thumbKey, превьюИз, stopPreview]);

  async function pick(source: NativeSourceEntry): Promise<void> {
    if (отказ !== null || checking !== null || !stillCurrent(isCurrent)) return;
    pickRun.current += 1;
    const run = pickRun.current;
    const current = () => run === pickRun.current && stillCurrent(isCurrent);
    setChecking(source.id);
    setErrors({});
    try {
      const fresh = await источникиИз();
      if (!current()) return;
      const checked = checkPick(fresh, source);
      if (!checked.ok) {
        if (checked.fresh) setSources(checked.fresh);
        setErrors({ [source.id]: checked.text });
        return;
      }
      writeStored(LAST_SOURCE_KEY, checked.source.id);
      writeStored(MODE_KEY, mode);
      onPick({ вид: 'источник', источник: checked.source, качество: preset, безЗвука: withoutSound });
    } catch {
      if (current()) setErrors({ [source.id]: CHECK_FAILED });
    } finally {
      if (run === pickRun.current) setChecking(null);
    }
  }

  const noteWindow = listed.find((source) => source.id === hovered) ?? listed[0];
  const soundNote = withoutSound ? null : tab === 'window' ? (noteWindow ? appSoundNote(noteWindow.процесс) : null) : tab === 'screen' ? заметкаЭкрана : null;

  return (
    <Modal title="Что показать" onClose={onClose} wide className="ssp">
      <div className="ssp-tabs" role="tablist" aria-label="Что показать">
        {(Object.keys(TAB_NAMES) as PickerTab[]).map((name) => (
          <button key={name} type="button" role="tab" aria-selected={tab === name} className="ssp-tab" onClick={() => setTab(name)}>
            {TAB_NAMES[name]}
          </button>
        ))}
      </div>
      {tab === 'window' && sources && sources.filter((source) => source.вид === 'window').length >= SEARCH_FROM ? (
        <label className="ssp-search">
          <span className="sr-only">Найти окно</span>
          <input type="search" placeholder="Найти окно" value={search} onChange={(event) => setSearch(event.target.value)} />
        </label>
      ) : null}
      {отказ !== null ? <p className="ssp-refusal" role="alert">{отказ}</p> : null}
      {Object.entries(errors)
        .filter(([id]) => !listed.some((source) => source.id === id))
        .map(([id, text]) => (
          <p key={id} className="ssp-refusal" role="alert">
            {text}
          </p>
        ))}
      <span className="sr-only" role="status">
        {checking !== null ? 'Проверяем выбранный источник…' : ''}
      </span>
      <div ref={grid} className="ssp-grid">
        {tab === 'camera' ? (
          <CameraTab onPick={(device) => onPick({ вид: 'камера', устройство: device })} />
        ) : sources === undefined ? (
          Array.from({ length: 4 }, (_, index) => (
            <div key={index} className="ssp-tile ssp-skeleton" aria-hidden="true">
              <span>Смотрим, что открыто</span>
            </div>
          ))
        ) : sources === null ? (
          <p className="ssp-empty">{LIST_FAILED}</p>
        ) : listed.length === 0 ? (
          <p className="ssp-empty">{emptyText(tab, search)}</p>
        ) : (
          listed.map((source) => (
            <div key={source.id} className="ssp-cell">
              <button
                type="button"
                className="ssp-tile"
                disabled={отказ !== null}
                aria-label={tileLabel(source, source.id === lastId, withoutSound)}
                aria-busy={checking === source.id}
                onClick={() => void pick(source)}
                onMouseEnter={() => setHovered(source.id)}
                onFocus={() => setHovered(source.id)}
              >
                <SourceThumbnail shot={shots.get(source.id) ?? null} />
                <span className="ssp-name">
                  {source.значок ? <img className="ssp-icon" src={source.значок} alt="" /> : source.вид === 'screen' ? <Monitor className="ssp-icon" size={16} aria-hidden="true" /> : <AppWindow className="ssp-icon" size={16} aria-hidden="true" />}
                  <span className="ssp-title">{source.имя}</span>
                </span>
                {source.id === lastId ? <span className="ssp-badge">в прошлый раз</span> : null}
                <span className="ssp-hover" aria-hidden="true">
                  {checking === source.id ? 'Проверяем…' : 'Демонстрировать'}
                </span>
              </button>
              {errors[source.id] ? (
                <p className="ssp-error" role="alert">
                  {errors[source.id]}
                </p>
              ) : null}
            </div>
          ))
        )}
      </div>
      {tab === 'camera' ? null : (
        <div className="ssp-bar">
          <p className="ssp-summary">
            <strong>{MODES[mode].name}</strong> {presetLabel(preset)}
            {withoutSound ? <span className="ssp-muted"> · без звука</span> : null}
            {soundNote ? <span className="ssp-note">{soundNote}</span> : null}
          </p>
          <div className="ssp-sizes" role="radiogroup" aria-label="Крупность картинки">
            {(Object.keys(SIZES) as PictureSize[]).map((name) => (
              <button key={name} type="button" role="radio" aria-checked={size === name} data-tip={SIZES[name].description} disabled={mode === 'свои'} onClick={() => setSize(name)}>
                {SIZES[name].name}
              </button>
            ))}
          </div>
          <div className="ssp-gear-wrap">
            <button type="button" className="icon-btn ssp-gear" aria-label="Режим потока и звук" data-tip="Режим потока и звук" aria-expanded={panelOpen} onClick={() => setPanelOpen((open) => !open)}>
              <Gear size={18} />
            </button>
            {panelOpen ? (
              <ModePanel
                mode={mode}
                onMode={setMode}
                custom={custom}
                onCustom={setCustom}
                soundLabel={tab === 'window' && noteWindow ? `Отключить ${appSoundNote(noteWindow.процесс).split(':')[0]}` : 'Показывать без звука'}
                withoutSound={withoutSound}
                onWithoutSound={setWithoutSound}
                onClose={() => setPanelOpen(false)}
              />
            ) : null}
          </div>
        </div>
      )}
    </Modal>
  );
}

interface ModePanelProps {
  mode: StreamMode;
  onMode(mode: StreamMode): void;
  custom: string;
  onCustom(preset: string): void;
  soundLabel: string;
  withoutSound: boolean;
  onWithoutSound(on: boolean): void;
  onClose(): void;
}

function ModePanel({ mode, onMode, custom, onCustom, soundLabel, withoutSound, onWithoutSound, onClose }: ModePanelProps) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const release = pushLayer(onClose);
    const outside = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node) && !(event.target as Element | null)?.closest?.('.ssp-gear')) onClose();
    };
    document.addEventListener('pointerdown', outside, true);
    return () => {
      release();
      document.removeEventListener('pointerdown', outside, true);
    };
  }, [onClose]);
  return (
    <div ref={box} className="ssp-panel" role="group" aria-label="Режим потока">
      <h3>Режим потока</h3>
      <div role="radiogroup" aria-label="Режим потока" className="ssp-modes">
        {(Object.keys(MODES) as StreamMode[]).map((name) => (
          <button key={name} type="button" role="radio" aria-checked={mode === name} onClick={() => onMode(name)}>
            <strong>{MODES[name].name}</strong>
            <small>{MODES[name].description}</small>
          </button>
        ))}
      </div>
      {mode === 'свои' ? <ScreenQualityPicker current={custom} picked onPick={onCustom} запуск={false} заголовок={false} /> : null}
      <label className="ssp-sound">
        <input type="checkbox" checked={withoutSound} onChange={(event) => onWithoutSound(event.target.checked)} />
        {soundLabel}
      </label>
    </div>
  );
}
