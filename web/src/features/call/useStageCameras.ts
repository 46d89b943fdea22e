// The stage tells the room which cameras to send and in which layer, whenever the list or the sizes change.
import { useEffect } from 'react';
import { useVoice } from '../../store/voice';
import { cameraLayers, receivedCameras, type LayersInput } from './cameraPlan';

export interface StageCamerasInput {
  active: boolean;
  visible: readonly string[];
  focused: string | null;
  speaker: string | null;
  strip: boolean;
  tileWidth: number;
}

export function useStageCameras({ active, visible, focused, speaker, strip, tileWidth }: StageCamerasInput): readonly string[] {
  const received = receivedCameras({ visible, focused, screenFocusedStripHidden: false, speaker });
  const receivedKey = received.join(',');
  useEffect(() => {
    if (!active) return;
    const list = receivedKey === '' ? [] : receivedKey.split(',');
    const input: LayersInput = { received: list, focused, speaker, strip, tileWidth, pixelRatio: window.devicePixelRatio };
    const voice = useVoice.getState();
    voice.setCamVisible(list);
    for (const [id, layer] of Object.entries(cameraLayers(input))) voice.setCamLayer(id, layer);
  }, [active, receivedKey, focused, speaker, strip, tileWidth]);
  return received;
}
