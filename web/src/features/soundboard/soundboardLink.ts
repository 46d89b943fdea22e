// Puts the soundboard in the calls domain's place for it: the frame intake over the page's stores,
// and the stops a change of the call brings (deafening, leaving, another channel, sign-out).
import { registerSignOutCleanup } from '../../services/session/signOutCleanup';
import { useSession } from '../../services/session/useSession';
import { connectMedia, mediaSide, showBubble, useApp } from '../../store';
import { clearBubbles } from '../../store/calls';
import { ownJoinProof, useVoice } from '../../store/voice';
import { createFrameIntake, type IntakeWorld } from './frameIntake';
import { soundPlayer } from './soundPlayer';
import { закрыть, забытьНабор, resetSoundSets, useSoundSets } from './soundSets';

const settings = () => useSession.getState().user?.settings;
const roomOf = (channelId: string) => useApp.getState().voiceStates[channelId] ?? [];
const myId = () => useSession.getState().user?.steamId64 ?? null;

export function serverDeafened(): boolean {
  const id = myId();
  const channelId = useVoice.getState().channelId;
  if (!id || !channelId) return false;
  return useApp.getState().voiceRestrictions[id]?.deafened === true || roomOf(channelId).some((person) => person.id === id && person.srvDeafened);
}

export const soundboardVolume = (): number => {
  const value = settings()?.soundboardVolume;
  return typeof value === 'number' && Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 1;
};

let bubbleNumber = 0;
const world: IntakeWorld = {
  play: (frame, volume, receivedAt, valid) => soundPlayer().playRoomSound(frame, volume, receivedAt, valid),
  myId,
  inChannel: (channelId) => {
    const voice = useVoice.getState();
    return voice.connected && voice.channelId === channelId;
  },
  deafened: () => useVoice.getState().selfDeafened || serverDeafened(),
  entranceSoundsOff: () => settings()?.entranceSoundsOff === true,
  volume: () => soundboardVolume() * useVoice.getState().outputVolume,
  entranceOf: (channelId, userId) => {
    const shown = roomOf(channelId).find((person) => person.id === userId)?.joinSound;
    return typeof shown === 'string' ? shown : undefined;
  },
  nameOf: (channelId, userId) => roomOf(channelId).find((person) => person.id === userId)?.name ?? userId,
  ownJoinProof,
  bubble: (userId, sound) => showBubble(userId, { ...sound, номер: ++bubbleNumber }),
  joinCall: () => mediaSide().звуки?.joinCall(),
  peerJoin: (names) => mediaSide().звуки?.peerJoin(names),
  forgetSet: (guildId) => забытьНабор(guildId, useSoundSets.getState().открыт !== null),
  now: () => Date.now(),
};

export const intake = createFrameIntake(world);

/** Registers the intake and follows the call; the returned call undoes both. */
export function startSoundboard(): () => void {
  const stopPanel = connectMedia('panel', () => Promise.resolve(intake.принятьКадрПанели));
  const stopRooms = useApp.subscribe((state, previous) => {
    if (state.voiceStates !== previous.voiceStates) intake.roomChanged();
  });
  let deafWas = world.deafened();
  let entranceOffWas = world.entranceSoundsOff();
  const stopAll = () => {
    soundPlayer().stopAllSounds();
    intake.dropParked();
  };
  const stopVoice = useVoice.subscribe((state, previous) => {
    const channelMoved = state.channelId !== previous.channelId;
    const deaf = world.deafened();
    const silenced = (deaf && !deafWas) || (previous.connected && !state.connected) || state.regionConnection !== previous.regionConnection;
    deafWas = deaf;
    if (channelMoved || silenced) stopAll();
    if (channelMoved) {
      clearBubbles();
      закрыть();
    }
    if (!state.channelId && previous.channelId) soundPlayer().resetSoundCache();
  });
  const stopSettings = useSession.subscribe(() => {
    const off = world.entranceSoundsOff();
    if (off && !entranceOffWas) stopAll();
    entranceOffWas = off;
  });
  const stopCleanup = registerSignOutCleanup('soundboard', () => {
    resetSoundSets();
    stopAll();
    soundPlayer().resetSoundCache();
  });
  return () => {
    stopPanel();
    stopRooms();
    stopVoice();
    stopSettings();
    stopCleanup();
  };
}
