// "Звуковая панель": every sound the user may play in the call, in sections, with a search, the
// panel's volume, favourites, keyboard moves between tiles and auditioning for oneself.
import { MagnifyingGlass, SpeakerHigh, X } from '@phosphor-icons/react';
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { useShallow } from 'zustand/react/shallow';
import { useSession } from '../../services/session/useSession';
import { pushLayer } from '../../kit/layers';
import { useNarrow } from '../../kit/narrow';
import { saveSettings, useApp } from '../../store';
import { useVoice } from '../../store/voice';
import { ownPermissions } from '../../shared/rank';
import { можноВРаздел } from '../../shared/settingsSections';
import { panelSections, toggledFavourite, type Tile } from './panelSections';
import { COOLDOWN_MS, playFromPanel, previewText, statusLine } from './panelPlay';
import { serverDeafened, soundboardVolume } from './soundboardLink';
import { soundPlayer } from './soundPlayer';
import { moveFocusBetweenTiles, SoundTile } from './SoundTile';
import { useSoundSets, закрыть, загрузитьМои, загрузитьНабор, type PanelAnchor } from './soundSets';
import './soundboard.css';

const WIDTH = 530;
const HEIGHT = 520;
const MARGIN = 8;
const COUNTDOWN_MS = 250;
const SAVE_FAILED_TEXT = 'Не удалось сохранить — проверьте связь и попробуйте снова.';

function placeOf(anchor: HTMLElement): { left: number; top: number; width: number; height: number } {
  const width = Math.min(WIDTH, window.innerWidth - 2 * MARGIN);
  const height = Math.min(HEIGHT, window.innerHeight - 2 * MARGIN);
  const rect = anchor.getBoundingClientRect();
  const left = Math.max(MARGIN, Math.min(rect.left + rect.width / 2 - width / 2, window.innerWidth - MARGIN - width));
  const above = rect.top - MARGIN - height;
  const top = above >= MARGIN ? above : Math.max(MARGIN, Math.min(rect.bottom + MARGIN, window.innerHeight - MARGIN - height));
  return { left, top, width, height };
}

const useCallView = () => useVoice(useShallow((state) => ({ channelId: state.channelId, guildId: state.guildId })));

const callNow = () => {
  const voice = useVoice.getState();
  return { channelId: voice.channelId, guildId: voice.guildId, connected: voice.connected, deafened: voice.selfDeafened || serverDeafened() };
};

function useCountdown(until: number): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (until <= Date.now()) return;
    const timer = setInterval(() => setNow(Date.now()), COUNTDOWN_MS);
    return () => clearInterval(timer);
  }, [until]);
  return Math.max(0, until - now);
}

export function SoundboardPanel({ opened }: { opened: PanelAnchor }) {
  const narrow = useNarrow();
  const box = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<ReturnType<typeof placeOf> | null>(null);
  const [search, setSearch] = useState('');
  const [message, setMessage] = useState<string | null>(null);
  const call = useCallView();
  const openedFor = useRef(call.channelId);
  const guildId = call.guildId;
  const sets = useSoundSets((state) => state.наборы);
  const mine = useSoundSets((state) => state.мои);
  const until = useSoundSets((state) => state.остываниеДо);
  const left = useCountdown(until);
  const guilds = useApp((state) => state.guilds);
  const openGuild = useApp((state) => state.guild);
  const user = useSession((state) => state.user);
  const favourites = useMemo(() => (user?.settings?.soundFavorites as string[] | undefined) ?? [], [user]);
  const [volume, setVolume] = useState(soundboardVolume);

  useLayoutEffect(() => {
    if (narrow) return;
    const measure = () => setPlace(placeOf(opened.якорь));
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [opened, narrow]);

  useEffect(() => pushLayer(закрыть), []);
  useEffect(() => {
    const load = () => {
      if (guildId) void загрузитьНабор(guildId);
      void загрузитьМои();
    };
    load();
    const retry = () => {
      if (guildId && useSoundSets.getState().наборы[guildId]?.отказ) void загрузитьНабор(guildId, true);
      if (useSoundSets.getState().мои.отказ) void загрузитьМои(true);
    };
    window.addEventListener('online', retry);
    return () => window.removeEventListener('online', retry);
  }, [guildId]);

  const nameOf = (id: string) => guilds.find((guild) => guild.id === id)?.name ?? null;
  const sections = useMemo(() => {
    const others = new Map<string, typeof mine.sounds>();
    for (const sound of mine.sounds) others.set(sound.guildId, [...(others.get(sound.guildId) ?? []), sound]);
    return panelSections({
      favourites,
      current: guildId ? { guildId, name: nameOf(guildId), sounds: sets[guildId]?.list ?? [] } : null,
      others: [...others].map(([id, sounds]) => ({ guildId: id, name: nameOf(id) ?? id, sounds })),
      search,
    });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [favourites, guildId, sets, mine, search, guilds]);

  const mayAdd = !!guildId && openGuild?.id === guildId && можноВРаздел(ownPermissions(openGuild, user?.steamId64 ?? ''), 'soundboard');

  const play = async (tile: Tile) => {
    setMessage(await playFromPanel(tile, openedFor.current, callNow));
  };
  const preview = async (tile: Tile) => {
    const result = await soundPlayer().previewSound({ s: tile.soundId, f: tile.url, o: tile.startMs, l: tile.url ? tile.durationMs : undefined, v: tile.volume }, soundboardVolume() * useVoice.getState().outputVolume);
    setMessage(previewText(result));
  };
  const save = (patch: Record<string, unknown>) =>
    void saveSettings(patch).then((outcome) => {
      if (!outcome.ok) setMessage(SAVE_FAILED_TEXT);
    });
  const toggleFavourite = (tile: Tile) => save({ soundFavorites: toggledFavourite(favourites, tile.key) });
  const onKey = (event: KeyboardEvent<HTMLButtonElement>, tile: Tile) => {
    if (event.key === 'Enter' && event.altKey) {
      event.preventDefault();
      void preview(tile);
      return;
    }
    if (!event.ctrlKey && !event.metaKey && !event.altKey && (event.key === 'f' || event.key === 'F' || event.key === 'а' || event.key === 'А')) {
      event.preventDefault();
      toggleFavourite(tile);
      return;
    }
    moveFocusBetweenTiles(event, box.current);
  };

  const saveVolume = (value: number) => save({ soundboardVolume: Math.round(value * 100) / 100 });

  const shown = statusLine(left, message);
  const loading = (guildId && sets[guildId]?.грузится) || mine.грузится;
  const panel = (
    <div
      ref={box}
      className="sb-panel"
      role="dialog"
      aria-label="Звуковая панель"
      data-popover-layer="true"
      data-sheet={narrow ? '' : undefined}
      style={narrow ? undefined : { left: place?.left ?? 0, top: place?.top ?? 0, width: place?.width ?? WIDTH, height: place?.height ?? HEIGHT, visibility: place ? 'visible' : 'hidden' }}
    >
      <header className="sb-head">
        <div className="sb-title-row">
          <strong className="sb-title">Звуковая панель</strong>
          <button type="button" className="icon-btn sb-close" aria-label="Закрыть" onClick={закрыть}>
            <X size={18} />
          </button>
        </div>
        <label className="sb-search">
          <MagnifyingGlass size={16} aria-hidden />
          <input type="search" placeholder="Найдите идеальный звук" aria-label="Найдите идеальный звук" value={search} onChange={(event) => setSearch(event.target.value)} autoFocus />
        </label>
      </header>
      <div className="sb-sections" aria-busy={loading || undefined}>
        {sections.map((section) => (
          <section key={section.id} className="sb-section" aria-label={section.title}>
            <h3 className="sb-section-title">{section.title}</h3>
            <div className="sb-grid">
              {section.tiles.map((tile) => (
                <SoundTile key={`${section.id}|${tile.key}`} tile={tile} favourite={section.id !== 'favourites' && favourites.includes(tile.key)} onPress={(item) => void play(item)} onKey={onKey} />
              ))}
              {mayAdd && section.id === `g:${guildId}` ? (
                <button type="button" className="sb-tile sb-add" onClick={() => window.dispatchEvent(new CustomEvent('quoval:guild-settings', { detail: { guildId, section: 'soundboard' } }))}>
                  <span className="sb-tile-emoji" aria-hidden>
                    +
                  </span>
                  <span className="sb-tile-name">Добавить звук</span>
                </button>
              ) : null}
            </div>
          </section>
        ))}
      </div>
      <footer className="sb-foot">
        <p className="sb-status" role="status" aria-live="polite">
          {shown}
        </p>
        <label className="sb-volume">
          <SpeakerHigh size={16} aria-hidden />
          <input
            type="range"
            min={0}
            max={100}
            value={Math.round(volume * 100)}
            aria-label="Громкость звуковой панели"
            aria-valuetext={`${Math.round(volume * 100)}%`}
            onChange={(event) => setVolume(Number(event.target.value) / 100)}
            onPointerUp={() => saveVolume(volume)}
            onKeyUp={() => saveVolume(volume)}
          />
          <span className="sb-volume-value">{Math.round(volume * 100)}%</span>
        </label>
        <p className="sb-hint">Alt+Enter — прослушать самому, F — в избранное. Пауза между звуками — {COOLDOWN_MS / 1000} с.</p>
      </footer>
    </div>
  );
  return createPortal(
    narrow ? (
      <div className="sb-scrim" onClick={(event) => event.target === event.currentTarget && закрыть()}>
        {panel}
      </div>
    ) : (
      panel
    ),
    document.body,
  );
}

/** Draws the panel while it is open. */
export function SoundboardHost() {
  const opened = useSoundSets((state) => state.открыт);
  return opened ? <SoundboardPanel opened={opened} /> : null;
}
