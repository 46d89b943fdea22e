// "Фон видео": none, two blurs, the scenes, the drawn sets and the user's own pictures as one radio group; own
// pictures are added here (prepared on the device), deleted with a way back, and a chosen one that
// vanished from the device stops the camera rather than show the room.
import './backgroundPicker.css';
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { BACKGROUNDS, isPhotoId, paintBackground, paintPhoto, type BackgroundId } from '../../chat';
import { serviceToast } from '../../../store/view';
import { backgroundText, DRAWN_BACKGROUNDS, PHOTO_BACKGROUNDS, sameBackground, useVoice, type CamBackground } from '../../../store/voice';
import { useOwnBackgrounds, type OwnTile } from './useOwnBackgrounds';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

const MAX_OWN = 6;
const SIX_ALREADY = 'Уже есть 6 своих фонов. Удалите один, чтобы добавить новый.';
const NONE: CamBackground = { вид: 'нет' };
const THUMB_WIDTH = 192;
const THUMB_HEIGHT = 108;

interface Option {
  key: string;
  name: string;
  choice: CamBackground;
  own?: OwnTile;
}

type Paint = (ctx: CanvasRenderingContext2D) => void;

function PaintedThumb({ paint }: { paint: Paint }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const ctx = canvas.current?.getContext('2d');
    if (ctx) paint(ctx);
  }, [paint]);
  return <canvas ref={canvas} width={THUMB_WIDTH} height={THUMB_HEIGHT} aria-hidden="true" />;
}

function Thumb({ option, paint }: { option: Option; paint: Paint | null }) {
  const { choice } = option;
  if (paint) return <PaintedThumb paint={paint} />;
  if (option.own) return <img src={resolveApiUrlMaybe(option.own.url)} alt="" />;
  if (choice.вид === 'размытие') return <span className="bgp-blur" data-strength={choice.сила} aria-hidden="true" />;
  return <span className="bgp-none" aria-hidden="true" />;
}

/** How a built-in choice's thumbnail is painted; none for the others. */
function painterOf(choice: CamBackground, seed: string): Paint | null {
  if (choice.вид === 'фото' && isPhotoId(choice.id)) {
    const id = choice.id;
    return (ctx) => paintPhoto(ctx, THUMB_WIDTH, THUMB_HEIGHT, id);
  }
  if (choice.вид === 'набор' && choice.id in BACKGROUNDS) {
    const id = choice.id as BackgroundId;
    return (ctx) => paintBackground(ctx, THUMB_WIDTH, THUMB_HEIGHT, id, seed);
  }
  return null;
}

const errorText = (error: unknown, fallback: string) => (error instanceof Error && error.message ? error.message : fallback);

/** `heading`, where given, is drawn above the picker and goes with it where backgrounds cannot run. */
export function BackgroundPicker({ autoFocus = false, heading }: { autoFocus?: boolean; heading?: string }) {
  const chosen = useVoice((state) => state.camBackground);
  const own = useOwnBackgrounds();
  const [status, setStatus] = useState({ owner: own.ownerId, text: '' });
  const [busy, setBusy] = useState(false);
  const file = useRef<HTMLInputElement>(null);
  const group = useRef<HTMLDivElement>(null);
  const lostOnce = useRef(new Set<string>());
  // Added here and not yet in the list read back: not missing, only new.
  const added = useRef(new Set<string>());
  const say = (text: string) => setStatus({ owner: own.ownerId, text });
  const shown = status.owner === own.ownerId ? status.text : '';

  const options: Option[] = [
    { key: 'нет', name: 'Нет', choice: NONE },
    { key: 'размытие:лёгкое', name: 'Лёгкое размытие', choice: { вид: 'размытие', сила: 'лёгкое' } },
    { key: 'размытие', name: 'Сильное размытие', choice: { вид: 'размытие', сила: 'сильное' } },
    ...PHOTO_BACKGROUNDS.map((entry) => ({ key: `фото:${entry.id}`, name: entry.name, choice: { вид: 'фото', id: entry.id } as CamBackground })),
    ...DRAWN_BACKGROUNDS.map((entry) => ({ key: entry.id, name: entry.name, choice: { вид: 'набор', id: entry.id } as CamBackground })),
    ...own.tiles.map((tile, index) => ({ key: `свой:${tile.id}`, name: `Свой фон ${index + 1}`, choice: { вид: 'свой', id: tile.id } as CamBackground, own: tile })),
  ];
  const selected = Math.max(0, options.findIndex((option) => sameBackground(option.choice, chosen)));
  // Painted once per seed, not on every render.
  const seed = own.ownerId;
  const painters = useMemo(() => {
    const built: CamBackground[] = [...PHOTO_BACKGROUNDS.map((entry) => ({ вид: 'фото', id: entry.id }) as const), ...DRAWN_BACKGROUNDS.map((entry) => ({ вид: 'набор', id: entry.id }) as const)];
    return new Map(built.map((choice) => [backgroundText(choice), painterOf(choice, seed)]));
  }, [seed]);

  // A chosen own picture that is gone from the device: the camera stops before anyone sees the room.
  const { tiles, loaded, failed, store: ownStore, ownerId } = own;
  useEffect(() => {
    for (const tile of tiles) added.current.delete(tile.id);
    if (chosen.вид !== 'свой' || !loaded || failed || !ownStore || tiles.some((tile) => tile.id === chosen.id)) return;
    if (added.current.has(chosen.id) || lostOnce.current.has(chosen.id)) return;
    lostOnce.current.add(chosen.id);
    const { stopCamera, setCamBackground } = useVoice.getState();
    void stopCamera();
    setCamBackground(NONE);
    setStatus({ owner: ownerId, text: 'Свой фон удалён с устройства. Камера остановлена. Выберите другой фон или «Нет», прежде чем включать её.' });
  }, [chosen, tiles, loaded, failed, ownStore, ownerId]);

  const focusTile = (index: number) => group.current?.querySelectorAll<HTMLElement>('[role="radio"]')[index]?.focus();
  // Only on opening: the choice the dialog opened with takes the focus.
  const opened = useRef(selected);
  useEffect(() => {
    if (autoFocus) group.current?.querySelectorAll<HTMLElement>('[role="radio"]')[opened.current]?.focus();
  }, [autoFocus]);

  const choose = (index: number) => {
    const option = options[index];
    if (option) useVoice.getState().setCamBackground(option.choice);
  };

  const remove = async (option: Option, index: number) => {
    const tile = option.own;
    if (!tile || !own.store) return;
    const wasChosen = sameBackground(option.choice, chosen);
    if (wasChosen) {
      lostOnce.current.add(tile.id);
      await useVoice.getState().stopCamera();
      useVoice.getState().setCamBackground(NONE);
    }
    try {
      await own.store.remove(own.ownerId, tile.id);
    } catch (error) {
      say(errorText(error, 'Не удалось удалить фон. Попробуйте ещё раз.'));
      return;
    }
    say(wasChosen ? 'Выбранный фон удалён. Камера остановлена. Выберите другой фон или «Нет».' : 'Свой фон удалён.');
    const store = own.store;
    const ownerId = own.ownerId;
    serviceToast(`cam-bg-delete:${tile.id}`, 'Фон видео', 'Свой фон удалён с устройства.', {
      действие: {
        label: 'Отменить',
        сделать: () => void store.save(ownerId, tile.blob, tile.id).catch(() => serviceToast(`cam-bg-restore:${tile.id}`, 'Фон видео', 'Не удалось восстановить фон. Попробуйте ещё раз.')),
      },
    });
    focusTile(index < options.length - 1 ? index : index - 1);
  };

  const add = async (picked: File) => {
    if (!own.store) return;
    if (own.tiles.length >= MAX_OWN) {
      say(SIX_ALREADY);
      return;
    }
    setBusy(true);
    say('Готовим свой фон…');
    try {
      const prepared = await own.store.prepare(picked);
      const saved = await own.store.save(own.ownerId, prepared);
      added.current.add(saved.id);
      useVoice.getState().setCamBackground({ вид: 'свой', id: saved.id });
      say('Свой фон добавлен и выбран.');
    } catch (error) {
      say(errorText(error, 'Не удалось подготовить картинку. Выберите другую или попробуйте ещё раз.'));
    } finally {
      setBusy(false);
    }
  };

  const onKey = (event: KeyboardEvent<HTMLDivElement>, index: number, option: Option) => {
    const step = event.key === 'ArrowRight' || event.key === 'ArrowDown' ? 1 : event.key === 'ArrowLeft' || event.key === 'ArrowUp' ? -1 : 0;
    if (step !== 0) {
      event.preventDefault();
      const next = (index + step + options.length) % options.length;
      choose(next);
      focusTile(next);
    } else if (event.key === 'Delete' && option.own) {
      event.preventDefault();
      void remove(option, index);
    } else if (event.key === ' ' || event.key === 'Enter') {
      event.preventDefault();
      choose(index);
    }
  };

  // Shown only where backgrounds can run.
  if (own.loaded && !own.supported) return null;
  return (
    <>
      {heading ? <h4 className="camc-heading">{heading}</h4> : null}
      <div className="bgp">
        <div className="bgp-grid" role="radiogroup" aria-label="Фон видео" ref={group}>
          {options.map((option, index) => (
            <div
              key={option.key}
              className="bgp-tile"
              role="radio"
              aria-checked={index === selected}
              aria-label={option.name}
              tabIndex={index === selected ? 0 : -1}
              onClick={() => choose(index)}
              onKeyDown={(event) => onKey(event, index, option)}
            >
              <Thumb option={option} paint={painters.get(backgroundText(option.choice)) ?? null} />
              <span className="bgp-name">{option.name}</span>
              {option.own ? (
                <button
                  type="button"
                  className="bgp-delete"
                  aria-label={`Удалить ${option.name.toLowerCase()}`}
                  tabIndex={-1}
                  onClick={(event) => {
                    event.stopPropagation();
                    void remove(option, index);
                  }}
                >
                  ×
                </button>
              ) : null}
            </div>
          ))}
          {own.store ? (
            <button type="button" className="bgp-tile bgp-add" aria-label="Добавить свой фон: JPG, PNG или WebP до 10 МБ" disabled={busy} onClick={() => (own.tiles.length >= MAX_OWN ? say(SIX_ALREADY) : file.current?.click())}>
              <span className="bgp-plus" aria-hidden="true">
                +
              </span>
              <span className="bgp-name">{busy ? 'Готовим…' : 'Свой'}</span>
            </button>
          ) : null}
        </div>
        <input
          ref={file}
          type="file"
          hidden
          accept="image/jpeg,image/png,image/webp"
          onChange={(event) => {
            const picked = event.target.files?.[0];
            event.target.value = '';
            if (picked) void add(picked);
          }}
        />
        <p className="bgp-status" role="status">
          {own.failed ? 'Хранилище своих фонов недоступно. Готовые фоны и размытие работают.' : shown}
        </p>
      </div>
    </>
  );
}
