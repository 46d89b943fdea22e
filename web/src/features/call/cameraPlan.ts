// Which cameras the stage draws and asks the room for: the camera ceiling, each tile's camera state,
// the received list with the active speaker kept in it, and the picture layer of each received camera.
import { cameraColumnsFor, cameraLayerFor, DEFAULT_STAGE } from './callGrid';

const MAX_RECEIVED = 9;

export interface CeilingInput {
  focused: string | null;
  visible: readonly string[];
  received: readonly string[];
  hidden: readonly string[];
  me: string | null;
}

export interface CameraCeiling {
  вПотолке(id: string): boolean;
  спрятанМною(id: string): boolean;
}

export function cameraCeiling({ focused, visible, received, hidden, me }: CeilingInput): CameraCeiling {
  return {
    вПотолке: (id) => id === me || (focused !== null ? id === focused : !visible.includes(id) || received.includes(id)),
    спрятанМною: (id) => hidden.includes(id),
  };
}

export interface TileCamera<Stream> {
  камераЕсть: boolean;
  спрятан: boolean;
  кадр: Stream | null;
  поднимается: boolean;
}

export interface TileCameraInput<Stream> {
  id: string;
  voiceCam: boolean;
  participant: { camOn: boolean; cam?: Stream | null } | undefined;
  ceiling: CameraCeiling;
  me: string | null;
  hideSelfView: boolean;
}

export function tileCameraState<Stream>({ id, voiceCam, participant, ceiling, me, hideSelfView }: TileCameraInput<Stream>): TileCamera<Stream> {
  const камераЕсть = voiceCam || (participant?.camOn ?? false);
  const спрятан = камераЕсть && ceiling.спрятанМною(id);
  const within = камераЕсть && ceiling.вПотолке(id) && !спрятан && !(id === me && hideSelfView);
  const кадр = within ? (participant?.cam ?? null) : null;
  return { камераЕсть, спрятан, кадр, поднимается: within && кадр === null };
}

export interface ReceivedInput {
  /** People whose camera is on and not hidden, in tile order. */
  visible: readonly string[];
  focused: string | null;
  screenFocusedStripHidden: boolean;
  speaker: string | null;
}

/** The cameras asked of the room: the focused one alone, else the first nine with the speaker kept in. */
export function receivedCameras({ visible, focused, screenFocusedStripHidden, speaker }: ReceivedInput): string[] {
  if (screenFocusedStripHidden) return [];
  if (focused !== null) return [focused];
  const first = visible.slice(0, MAX_RECEIVED);
  if (speaker !== null && visible.includes(speaker) && !first.includes(speaker)) first[MAX_RECEIVED - 1] = speaker;
  return first;
}

export interface LayerWidthInput {
  expanded: boolean;
  mobile: boolean;
  voiceStates: number;
  camerasOn: number;
}

/** The tile width the layers are chosen for. */
export function cameraTileWidth({ expanded, mobile, voiceStates, camerasOn }: LayerWidthInput): number {
  if (!expanded) return mobile || voiceStates >= 5 ? 116 : 152;
  const columns = camerasOn > 0 ? cameraColumnsFor(camerasOn, DEFAULT_STAGE.width) : Math.max(1, Math.min(4, voiceStates));
  return Math.floor(DEFAULT_STAGE.width / columns);
}

export interface LayersInput {
  received: readonly string[];
  focused: string | null;
  speaker: string | null;
  strip: boolean;
  tileWidth: number;
  pixelRatio: number;
}

export function cameraLayers({ received, focused, speaker, strip, tileWidth, pixelRatio }: LayersInput): Record<string, 0 | 1 | 2> {
  const small = cameraLayerFor(strip ? 150 : tileWidth, pixelRatio);
  return Object.fromEntries(received.map((id) => [id, id === focused || id === speaker ? 2 : small]));
}
