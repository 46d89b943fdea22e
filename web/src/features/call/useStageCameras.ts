// The stage tells the room which cameras to send and in which layer, whenever the list or the sizes change.
import { useEffect, useMemo } from 'react';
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
  const receivedKey = receivedCameras({ visible, focused, screenFocusedStripHidden: false, speaker }).join(',');
  // Kept while the list stays the same, so the tiles built from it are too.
  const received = useMemo(() => (receivedKey === '' ? [] : receivedKey.split(',')), [receivedKey]);
  useEffect(() => {
    if (!active) return;
    const input: LayersInput = { received, focused, speaker, strip, tileWidth, pixelRatio: window.devicePixelRatio };
    const voice = useVoice.getState();
    voice.setCamVisible(received);
    for (const [id, layer] of Object.entries(cameraLayers(input))) voice.setCamLayer(id, layer);
  }, [active, received, focused, speaker, strip, tileWidth]);
  return received;
}
