// The view state the controls model reads, gathered from the voice store and the app state, and
// what each control does when pressed.
import { useMemo } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import { useVoice, screenShareAvailable } from '../../store/voice';
import { closeSoundboard, openSoundboard, useSoundSets } from '../soundboard';
import type { ControlKey, ControlsWorld } from './controlsModel';

const FULL_ROOM_SHARES = 3;

const CPU_REASONS: Record<string, string> = {
  'vp8-room': 'кто-то в комнате не принимает видео с видеокарты — без этого показа не было бы видно',
  'vp8-no-hw': 'видеокарта этой машины не кодирует показ',
  'vp8-text': 'в режиме «Текст и код» так чётче буквы',
};

/** The share-send record in words, one line per trouble; null when there is nothing to say. */
export function shareDescription(send: unknown): string | null {
  if (!send || typeof send !== 'object') return null;
  const { why, hardware, limited } = send as { why?: unknown; hardware?: unknown; limited?: unknown };
  const lines: string[] = [];
  if (hardware === false && why !== 'vp8-keyframes') {
    const reason = typeof why === 'string' ? CPU_REASONS[why] : undefined;
    lines.push(reason ? `Показ кодирует процессор: ${reason}` : 'Показ кодирует процессор');
  }
  if (limited === 'cpu') lines.push('Показу не хватает процессора — поможет качество пониже');
  if (limited === 'bandwidth') lines.push('Показу не хватает скорости отдачи — поможет качество пониже');
  return lines.length > 0 ? lines.join('\n') : null;
}

export function useControlsWorld(): ControlsWorld {
  const me = useSession((state) => state.user?.steamId64 ?? null);
  const voice = useVoice(
    useShallow((state) => ({
      channelId: state.channelId,
      connected: state.connected,
      kind: state.kind,
      listenOnly: state.listenOnly,
      listenOnlyПричина: state.listenOnlyПричина,
      запретРепутации: state.запретРепутации,
      noCam: state.noCam,
      camCount: state.camCount,
      camOn: state.camOn,
      camBusy: state.camBusy,
      camFacing: state.camFacing,
      hideSelfView: state.hideSelfView,
      screenSharing: state.screenSharing,
      screenSend: state.screenSend,
      resumeScreenShare: state.resumeScreenShare !== null,
      noStream: state.noStream,
      selfMuted: state.selfMuted,
      selfDeafened: state.selfDeafened,
    })),
  );
  const roster = store.useApp((state) => (voice.channelId ? state.voiceStates[voice.channelId] : undefined));
  const panelOpen = useSoundSets((state) => state.открыт !== null);
  return useMemo(() => {
    const mine = roster?.find((person) => person.id === me);
    const otherShares = (roster ?? []).filter((person) => person.id !== me && person.sharing).length;
    return {
      listenOnly: voice.listenOnly,
      listenOnlyПричина: voice.listenOnlyПричина,
      запретРепутации: voice.запретРепутации,
      noCam: voice.noCam,
      camCount: voice.camCount,
      camOn: voice.camOn,
      camBusy: voice.camBusy,
      camFacing: voice.camFacing,
      // Camera backgrounds arrive with the background processor.
      фонПоддержан: false,
      фонВыбран: false,
      фонВключён: false,
      hideSelfView: voice.hideSelfView,
      экранУмеет: screenShareAvailable(),
      screenSharing: voice.screenSharing,
      показОписание: shareDescription(voice.screenSend),
      resumeScreenShare: voice.resumeScreenShare,
      noStream: voice.noStream,
      комнатаПолна: otherShares >= FULL_ROOM_SHARES,
      видЗвонка: voice.connected ? voice.kind : null,
      selfMuted: voice.selfMuted,
      selfDeafened: voice.selfDeafened,
      srvDeafened: mine?.srvDeafened ?? false,
      noSoundboard: false,
      панельОткрыта: panelOpen,
    };
  }, [voice, roster, me, panelOpen]);
}

export type ControlAction = (element: HTMLElement) => void;

/**
 * The actions the voice store offers today; a control without one here is drawn but does nothing yet.
 * The screen control is each surface's own: it may open the quality picker by itself first.
 */
export const CONTROL_ACTIONS: Partial<Record<ControlKey, ControlAction>> = {
  mic: () => useVoice.getState().toggleMute(),
  deaf: () => useVoice.getState().toggleDeafen(),
  cam: () => useVoice.getState().toggleCam(),
  flip: () => useVoice.getState().flipCam(),
  selfview: () => useVoice.getState().toggleSelfView(),
  settings: () => store.openSettings('devices'),
  leave: () => void useVoice.getState().leave({ by: 'button' }),
  soundboard: (element) => (useSoundSets.getState().открыт ? closeSoundboard() : openSoundboard(element, 'call')),
};
