// One sharer's screen in the call view: a slot the stage fills with the picture, the open button,
// the size and rate line with "В ЭФИРЕ", the stall button, who watches, and the settings menu.
import { createContext, useContext, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { DotsThree } from '@phosphor-icons/react';
import { pushLayer } from '../../../kit/layers';
import { useVoice, type Participant } from '../../../store/voice';
import { ShareViewers } from '../ShareViewers';
import { requestPopout } from './popout';
import { pictureLabel } from './stageRules';
import { ScreenStallButton } from './ScreenStallButton';
import { useScreenView, type ScreenViewState } from './useScreenView';

/** Views inside the expanded call overlay register their slots one layer up. */
export const ScreenSlotLayer = createContext(0);

function placeholderOf(view: ScreenViewState, identity: string): string | null {
  if (view.hidden.includes(identity)) return 'Вернуть показ';
  if (view.selected === identity && (view.focus === identity || view.floating === 'full')) return 'Экран открыт крупно';
  if (view.selected === identity && view.floating === 'mini') return 'Экран в мини-окне';
  return null;
}

export function ScreenShareTile({ identity, name, className }: { identity: string; name: string; className?: string }) {
  const layer = useContext(ScreenSlotLayer);
  const slot = useRef<HTMLDivElement>(null);
  const sharer = useVoice((state) => state.participants.find((participant) => participant.identity === identity));
  const height = useScreenView((state) => state.heights[identity]);
  const fps = useScreenView((state) => state.fps[identity]);
  const placeholder = useScreenView((state) => placeholderOf(state, identity));
  const [menuOpen, setMenuOpen] = useState(false);

  useLayoutEffect(() => {
    const node = slot.current;
    if (!node) return;
    return useScreenView.getState().register({ identity, kind: 'tile', layer, node });
  }, [identity, layer]);

  const open = () => {
    const view = useScreenView.getState();
    if (view.hidden.includes(identity)) view.show(identity);
    else view.focusScreen(identity);
  };
  if (!sharer) return null;
  const settings = sharer.screen?.getVideoTracks()[0]?.getSettings();
  const label = pictureLabel(height ?? settings?.height, fps ?? settings?.frameRate);

  return (
    <div className={className ? `call-tile ss-tile ${className}` : 'call-tile ss-tile'} role="group" aria-label={`Экран ${name}`}>
      <div ref={slot} className="ss-tile-slot" hidden={placeholder !== null} />
      <button type="button" className="ss-tile-open" aria-label={placeholder ? `${placeholder}: ${name}` : `Открыть экран ${name}`} onClick={open}>
        {placeholder ? <span className="ss-tile-placeholder">{placeholder}</span> : null}
      </button>
      <span className="ss-tile-meta">
        {label ? <span>{label}</span> : null}
        <span className="ss-live">В ЭФИРЕ</span>
      </span>
      {!sharer.isLocal && sharer.показСтоит === true ? <ScreenStallButton identity={identity} /> : null}
      <span className="ss-tile-viewers">
        <ShareViewers компактно sharer={identity} />
      </span>
      <span className="call-tile-name">
        <span className="call-tile-label">{name}</span>
      </span>
      <button type="button" className="icon-btn ss-tile-menu" aria-label="Настройки демонстрации" aria-expanded={menuOpen} onClick={() => setMenuOpen((on) => !on)}>
        <DotsThree size={18} weight="bold" />
      </button>
      {menuOpen ? <TileMenu sharer={sharer} onClose={() => setMenuOpen(false)} /> : null}
    </div>
  );
}

function TileMenu({ sharer, onClose }: { sharer: Participant; onClose(): void }) {
  const box = useRef<HTMLDivElement>(null);
  const identity = sharer.identity;
  const volume = useVoice((state) => state.screenVolumes[identity] ?? 0.5);
  const quality = useVoice((state) => (state.screenQualities[identity] === 'low' ? 'low' : 'max'));
  useEffect(() => {
    const release = pushLayer(onClose);
    const outside = (event: PointerEvent) => !box.current?.contains(event.target as Node) && onClose();
    document.addEventListener('pointerdown', outside, true);
    return () => {
      release();
      document.removeEventListener('pointerdown', outside, true);
    };
  }, [onClose]);
  const act = (run: () => void) => () => {
    run();
    onClose();
  };
  const view = useScreenView.getState();
  const actions = useVoice.getState();
  return (
    <div ref={box} className="ss-menu" role="menu" aria-label="Настройки демонстрации">
      {sharer.isLocal ? (
        <button type="button" role="menuitem" onClick={act(() => void actions.stopScreenShare())}>
          Остановить показ
        </button>
      ) : (
        <>
          {sharer.screenAudio === 'live' ? (
            <label className="ss-menu-volume">
              {`Громкость демонстрации ${Math.round(volume * 100)}%`}
              <input type="range" min={0} max={1} step={0.05} value={volume} onChange={(event) => actions.setScreenAudioVolume(identity, Number(event.target.value))} />
            </label>
          ) : null}
          <div role="radiogroup" aria-label="Качество приёма" className="ss-menu-quality">
            {(['max', 'low'] as const).map((name) => (
              <button key={name} type="button" role="radio" aria-checked={quality === name} onClick={() => actions.setScreenQuality(identity, name)}>
                {name === 'max' ? 'Полное' : 'Сниженное'}
              </button>
            ))}
          </div>
        </>
      )}
      <button type="button" role="menuitem" onClick={act(() => view.float(identity, 'mini'))}>
        Открыть мини-окно
      </button>
      <button type="button" role="menuitem" onClick={act(() => requestPopout(identity))}>
        Открыть в отдельном окне
      </button>
      <button type="button" role="menuitem" onClick={act(() => view.float(identity, 'full'))}>
        Во весь экран
      </button>
      <button type="button" role="menuitem" onClick={act(() => view.hide(identity))}>
        Скрыть показ и его звук
      </button>
    </div>
  );
}
