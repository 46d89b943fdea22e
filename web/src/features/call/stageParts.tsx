// What the call stage in the conversation and the desktop overlay draw alike: the camera in focus,
// and what opens over a stage (the quick audio menu, the screen picker, the devices sheet and a
// person's menu).
import type { ReactNode } from 'react';
import { BadgeRow } from '../../kit/Badges';
import { ServerTagMark } from '../../kit/ServerTagMark';
import type { SessionUser } from '../../services/session/meRecord';
import { AudioSettingsSheet } from './AudioSettingsSheet';
import { CameraFocusView } from './CameraFocusView';
import { ParticipantMenu } from './ParticipantMenu';
import type { MenuPoint, TileData } from './tiles';

/** The focused person's camera, big, with their badges and server tag; nothing while it sends no picture. */
export function FocusedCamera({ tile, onExit }: { tile: TileData | undefined; onExit: () => void }) {
  if (!tile?.кадр) return null;
  return <CameraFocusView поток={tile.кадр} зеркало={tile.own} подпись={tile.name} кто={tile.id} знак={<BadgeRow keys={tile.badges} size={14} />} тег={tile.tag ? <ServerTagMark tag={tile.tag} /> : null} onВыход={onExit} />;
}

export interface StageOverlaysProps {
  audioMenu: ReactNode;
  picker: ReactNode;
  /** The devices sheet is open for this user. */
  settingsFor: SessionUser | null;
  onCloseSettings: () => void;
  menu: { target: TileData; at: MenuPoint } | null;
  /** The call is connected here: a person's menu may control them (never the user's own). */
  connected: boolean;
  me: string | null;
  onCloseMenu: () => void;
}

export function StageOverlays({ audioMenu, picker, settingsFor, onCloseSettings, menu, connected, me, onCloseMenu }: StageOverlaysProps) {
  return (
    <>
      {audioMenu}
      {picker}
      {settingsFor ? <AudioSettingsSheet user={settingsFor} onClose={onCloseSettings} /> : null}
      {menu ? <ParticipantMenu target={{ id: menu.target.id, name: menu.target.name, avatar: menu.target.avatar }} canControl={connected && menu.target.id !== me} x={menu.at.x} y={menu.at.y} onClose={onCloseMenu} /> : null}
    </>
  );
}
