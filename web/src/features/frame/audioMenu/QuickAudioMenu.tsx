// The quick audio menu of a microphone or sound caret: the device, the input profile, the
// microphone's gain or the sound's volume, the push-to-talk switch and the way to the voice settings.
import { CaretRight, Check } from '@phosphor-icons/react';
import { useCallback, useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { pushLayer } from '../../../kit/layers';
import { dropdownPlacement, type Rect } from '../../../kit/placement';
import { useMeasuredHeight } from '../../../kit/useMeasuredHeight';
import { isDesktopShell } from '../../../services/bridge/nativeBridge';
import { inputProfileOf, storedDevice, useVoice, type InputProfile } from '../../../store/voice';
import { chosenDevice, listDevices, noDevicesText, shownDevice, type AudioKind, type ListedDevice } from './audioDevices';
import { SensitivityMeter } from './SensitivityMeter';
import './quickAudioMenu.css';

export interface QuickAudioMenuProps {
  kind: AudioKind;
  anchor: Rect;
  trigger: HTMLElement | null;
  onClose(): void;
  onOpenSettings(): void;
  /** The deafen action of the surface it opened from; the voice store's by default. */
  оглушить?: () => void;
}

const GAP = 8;
const FLYOUT_WIDTH = 240;
const FLYOUT_CLOSE_MS = 250;
const PROFILES: [InputProfile, string][] = [
  ['стандарт', 'Стандартный'],
  ['изоляция', 'Изоляция голоса'],
  ['студия', 'Студия'],
  ['свой', 'Пользовательский'],
];

/** This computer's devices of one kind, listed again when they change; asking opens the list. */
function useDevices(kind: AudioKind): { devices: ListedDevice[]; asking: boolean; ask(): void } {
  const [devices, setDevices] = useState<ListedDevice[]>([]);
  const [asking, setAsking] = useState(false);
  const [listing, setListing] = useState(0);
  useEffect(() => {
    let live = true;
    const read = () => void navigator.mediaDevices?.enumerateDevices?.().then((all) => live && setDevices(listDevices(kind, all)), () => undefined);
    read();
    navigator.mediaDevices?.addEventListener?.('devicechange', read);
    return () => {
      live = false;
      navigator.mediaDevices?.removeEventListener?.('devicechange', read);
    };
  }, [kind, listing]);
  const ask = () => {
    setAsking(true);
    void navigator.mediaDevices
      ?.getUserMedia({ audio: true })
      .then((stream) => stream.getTracks().forEach((track) => track.stop()))
      .catch(() => undefined)
      .finally(() => (setAsking(false), setListing((n) => n + 1)));
  };
  return { devices, asking, ask };
}

type FlyoutKind = 'device' | 'output' | 'profile';

const CALL_SURFACES = '.call-stage, .dc-overlay, .ss-stage, .mc-dock, .dm-head[data-zvonok]';

/** The call surface the trigger lies in, with its theme, as the frame's context menus carry it. */
function callContextOf(trigger: HTMLElement | null): { тема: string | undefined } | null {
  const surface = trigger?.closest<HTMLElement>(CALL_SURFACES);
  return surface ? { тема: surface.closest<HTMLElement>('[data-тема]')?.dataset.тема } : null;
}
interface OpenFlyout {
  which: FlyoutKind;
  style: { left: number; bottom: number; width: number };
}

/** Right of the menu when it fits with room to spare, else left, level with its row. */
function flyoutPlace(row: HTMLElement): OpenFlyout['style'] {
  const menu = (row.closest('.quick-audio-menu') ?? row).getBoundingClientRect();
  const line = row.getBoundingClientRect();
  const right = menu.right + FLYOUT_WIDTH + GAP <= window.innerWidth;
  return { left: right ? menu.right : Math.max(GAP, menu.left - FLYOUT_WIDTH), bottom: Math.max(GAP, window.innerHeight - line.bottom - GAP), width: FLYOUT_WIDTH };
}

const firstFlyoutItem = () => document.querySelector<HTMLElement>('.quick-audio-flyout [role^="menuitem"]:not(:disabled)');

export function QuickAudioMenu({ kind, anchor, trigger, onClose, onOpenSettings, оглушить }: QuickAudioMenuProps) {
  const box = useRef<HTMLDivElement>(null);
  const voice = useVoice();
  const { devices, asking, ask } = useDevices(kind);
  const outputs = useDevices('output');
  const [call] = useState(() => callContextOf(trigger));
  const chosenOutput = chosenDevice(outputs.devices, storedDevice('output'));
  const [flyout, setFlyout] = useState<OpenFlyout | null>(null);
  const [leaving, setLeaving] = useState(false);
  const height = useMeasuredHeight(box);
  const chosen = chosenDevice(devices, storedDevice(kind));
  const place = dropdownPlacement(anchor, height, { width: window.innerWidth, height: window.innerHeight }, GAP, 240, 320);

  const close = useCallback(() => {
    onClose();
    trigger?.focus();
  }, [onClose, trigger]);
  useEffect(() => {
    const release = pushLayer(() => (flyout ? setFlyout(null) : close()));
    return release;
  }, [close, flyout]);
  useEffect(() => {
    const outside = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!box.current?.contains(target) && !trigger?.contains(target) && !(target as Element).closest?.('.quick-audio-flyout')) onClose();
    };
    document.addEventListener('pointerdown', outside, true);
    window.addEventListener('resize', onClose);
    box.current?.querySelector<HTMLElement>('[data-main]')?.focus();
    return () => {
      document.removeEventListener('pointerdown', outside, true);
      window.removeEventListener('resize', onClose);
    };
  }, [onClose, trigger]);

  const mains = () => [...(box.current?.querySelectorAll<HTMLElement>('[data-main]') ?? [])];
  const onKeyDown = (event: KeyboardEvent) => {
    const list = mains();
    const at = list.indexOf(document.activeElement as HTMLElement);
    const go = (index: number) => list[(index + list.length) % list.length]?.focus();
    if (event.key === 'ArrowDown') go(at + 1);
    else if (event.key === 'ArrowUp') go(at - 1);
    else if (event.key === 'Home') go(0);
    else if (event.key === 'End') go(list.length - 1);
    else return;
    event.preventDefault();
  };
  // A flyout stays a moment after the pointer leaves, so that the pointer can cross into it.
  useEffect(() => {
    if (!leaving) return;
    const timer = setTimeout(() => (setFlyout(null), setLeaving(false)), FLYOUT_CLOSE_MS);
    return () => clearTimeout(timer);
  }, [leaving]);
  const openFlyout = (which: FlyoutKind, row: HTMLElement) => {
    setLeaving(false);
    setFlyout({ which, style: flyoutPlace(row) });
  };
  const stay = () => setLeaving(false);
  const leave = () => setLeaving(true);
  const flyoutKeys = (event: KeyboardEvent) => {
    if (event.key === 'ArrowLeft' || event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      const which = flyout?.which;
      setFlyout(null);
      box.current?.querySelector<HTMLElement>(`[data-flyout="${which}"]`)?.focus();
      return;
    }
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    event.stopPropagation();
    const items = [...event.currentTarget.querySelectorAll<HTMLElement>('[role^="menuitem"]:not(:disabled)')];
    const at = items.indexOf(document.activeElement as HTMLElement);
    items[(at + (event.key === 'ArrowDown' ? 1 : items.length - 1)) % items.length]?.focus();
  };
  const submenuRow = (which: FlyoutKind, label: string, value: string) => (
    <button
      type="button"
      role="menuitem"
      data-main=""
      data-flyout={which}
      className="quick-audio-row"
      aria-haspopup="menu"
      aria-expanded={flyout?.which === which}
      onPointerEnter={(event) => openFlyout(which, event.currentTarget)}
      onPointerLeave={leave}
      onClick={(event) => (flyout?.which === which ? setFlyout(null) : openFlyout(which, event.currentTarget))}
      onKeyDown={(event) => {
        if (event.key !== 'ArrowRight' && event.key !== 'Enter' && event.key !== ' ') return;
        event.preventDefault();
        openFlyout(which, event.currentTarget);
        requestAnimationFrame(() => firstFlyoutItem()?.focus());
      }}
    >
      <span className="quick-audio-label">
        {label}
        <small>{value}</small>
      </span>
      <CaretRight size={14} aria-hidden="true" />
    </button>
  );
  const flyoutBox = (children: ReactNode) =>
    flyout ? (
      <div className="quick-audio-flyout" role="menu" style={flyout.style} onPointerEnter={stay} onPointerLeave={leave} onKeyDown={flyoutKeys}>
        {children}
      </div>
    ) : null;

  const profile = voice.профильСвой ? 'свой' : inputProfileOf(voice);
  const deviceRows = (which: AudioKind, list: ListedDevice[], selected: string | null, listing: { asking: boolean; ask(): void }) => (
    <>
      {list.length === 0 ? (
        <>
          <p className="quick-audio-note">{noDevicesText(which)}</p>
          <button type="button" role="menuitem" className="quick-audio-row" disabled={listing.asking} onClick={listing.ask}>
            {listing.asking ? 'Запрашиваем список…' : 'Показать все микрофоны'}
          </button>
        </>
      ) : (
        list.map((device) => (
          <button
            key={device.id}
            type="button"
            role="menuitemradio"
            aria-checked={device.id === selected}
            className="quick-audio-row"
            disabled={which === 'input' && voice.inputDeviceSwitching}
            onClick={() => {
              if (which === 'input') void voice.setInputDevice(device.id);
              else void voice.setOutputDevice(device.id);
              setFlyout(null);
            }}
          >
            <span className="quick-audio-label">{device.name}</span>
            {device.id === selected ? <Check size={14} aria-hidden="true" /> : null}
          </button>
        ))
      )}
      {which === 'input' && voice.inputDeviceSwitching ? <p className="quick-audio-note">Переключаем микрофон…</p> : null}
    </>
  );
  const deviceFlyout = flyoutBox(deviceRows(kind, devices, chosen, { asking, ask }));
  const outputFlyout = flyoutBox(deviceRows('output', outputs.devices, chosenOutput, outputs));
  const profileFlyout = flyoutBox(
    <>
        {PROFILES.map(([value, label]) => (
          <button
            key={value}
            type="button"
            role="menuitemradio"
            aria-checked={profile === value}
            className="quick-audio-row"
            disabled={voice.denoiseBusy || voice.micPath === 'native'}
            onClick={() => (voice.выбратьПрофильВвода(value), setFlyout(null))}
          >
            <span className="quick-audio-label">{label}</span>
            {profile === value ? <Check size={14} aria-hidden="true" /> : null}
          </button>
        ))}
    </>,
  );
  const deviceLabel = kind === 'input' ? 'Устройство ввода' : 'Устройство вывода';
  const volume = (
    <label className="quick-audio-range">
      <span>
        Громкость звука <output>{Math.round(voice.outputVolume * 100)} %</output>
      </span>
      <input data-main="" type="range" min={0} max={200} step={5} value={Math.round(voice.outputVolume * 100)} onChange={(event) => voice.setOutputVolume(Number(event.target.value) / 100)} />
    </label>
  );

  return createPortal(
    <>
      <div
        ref={box}
        className="quick-audio-menu"
        role="menu"
        aria-label={kind === 'input' ? 'Настройки микрофона' : 'Настройки вывода'}
        data-popover-layer="true"
        data-звонок={call ? '' : undefined}
        data-тема={call?.тема}
        style={{ ...place, opacity: height ? undefined : 0 }}
        onKeyDown={onKeyDown}
      >
        {submenuRow('device', deviceLabel, (kind === 'input' && voice.connected && voice.micInputLabel()) || shownDevice(devices, chosen, isDesktopShell()))}
        {kind === 'input' ? submenuRow('profile', 'Профиль ввода', PROFILES.find(([value]) => value === profile)?.[1] ?? '') : null}
        {kind === 'input' && call ? submenuRow('output', 'Устройство вывода', shownDevice(outputs.devices, chosenOutput, isDesktopShell())) : null}
        <div className="quick-audio-sep" role="separator" />
        {kind === 'input' ? (
          <label className="quick-audio-range">
            <span>
              Усиление микрофона <output>{Math.round(voice.micBoost * 100)} %</output>
            </span>
            <input data-main="" type="range" min={100} max={200} step={5} disabled={voice.micPath === 'native'} value={Math.round(voice.micBoost * 100)} onChange={(event) => voice.setMicBoost(Number(event.target.value) / 100)} />
          </label>
        ) : (
          volume
        )}
        {kind === 'input' && voice.connected ? <SensitivityMeter /> : null}
        {kind === 'input' && call ? volume : null}
        <div className="quick-audio-sep" role="separator" />
        {kind === 'input' ? (
          <button type="button" role="menuitemcheckbox" aria-checked={voice.inputMode === 'ptt'} data-main="" className="quick-audio-row" onClick={() => voice.setInputMode(voice.inputMode === 'ptt' ? 'voice' : 'ptt')}>
            <span className="quick-audio-label">Режим рации</span>
            <span className="quick-audio-switch" data-on={voice.inputMode === 'ptt' ? '' : undefined} aria-hidden="true" />
          </button>
        ) : null}
        {kind === 'input' && call && voice.connected ? (
          <button type="button" role="menuitemcheckbox" aria-checked={voice.selfDeafened} data-main="" className="quick-audio-row" onClick={() => (оглушить ?? voice.toggleDeafen)()}>
            <span className="quick-audio-label">Откл. звук</span>
            <span className="quick-audio-switch" data-on={voice.selfDeafened ? '' : undefined} aria-hidden="true" />
          </button>
        ) : null}
        <button type="button" role="menuitem" data-main="" className="quick-audio-row" onClick={() => (onClose(), onOpenSettings())}>
          <span className="quick-audio-label">Настройки голоса</span>
        </button>
      </div>
      {flyout?.which === 'device' ? deviceFlyout : flyout?.which === 'output' ? outputFlyout : flyout?.which === 'profile' ? profileFlyout : null}
    </>,
    document.body,
  );
}
