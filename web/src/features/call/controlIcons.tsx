// The icon of each call control in its current state.
import { CameraRotate, Gear, Headphones, ImageSquare, Microphone, MicrophoneSlash, Monitor, MusicNotes, PhoneDisconnect, SpeakerSimpleSlash, UserFocus, VideoCamera, VideoCameraSlash } from '@phosphor-icons/react';
import type { ReactNode } from 'react';
import type { Control } from './controlsModel';

/** A screen with a cross cut out of it: the stop-share mark. */
export function StopShareIcon({ size }: { size: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" aria-hidden="true">
      <rect x="2.5" y="4" width="19" height="13" rx="2" />
      <path d="M9.5 8l5 5M14.5 8l-5 5M8 20.5h8" />
    </svg>
  );
}

export function controlIcon(item: Control, size: number): ReactNode {
  const { состояние: state } = item;
  const unavailable = item.показ.вид === 'погашена';
  switch (item.ключ) {
    case 'mic':
      return state.выкл ? <MicrophoneSlash size={size} /> : <Microphone size={size} />;
    case 'deaf':
      return state.выкл ? <SpeakerSimpleSlash size={size} /> : <Headphones size={size} />;
    case 'cam':
      return unavailable ? <VideoCameraSlash size={size} /> : <VideoCamera size={size} weight={state.вкл ? 'fill' : 'regular'} />;
    case 'flip':
      return <CameraRotate size={size} />;
    case 'selfview':
      return <UserFocus size={size} weight={state.выкл ? 'thin' : 'regular'} />;
    case 'bg':
      return <ImageSquare size={size} weight={state.вкл ? 'fill' : 'regular'} />;
    case 'screen':
      return state.вкл ? <StopShareIcon size={size} /> : <Monitor size={size} />;
    case 'soundboard':
      return <MusicNotes size={size} weight={state.вкл ? 'fill' : 'regular'} />;
    case 'settings':
      return <Gear size={size} />;
    case 'leave':
      return <PhoneDisconnect size={size} weight="fill" />;
  }
}
