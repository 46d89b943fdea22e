// Where the frame shows the dock: while the player holds an item, unless the chat's own player
// holds one that has not ended and its panel is on.
import { chunkPart } from '../../kit/chunks';
import { PanelGuard } from '../../kit/PanelGuard';
import * as media from '../../store/media';
import { useVorlaPresence } from './presence';

const VorlaDock = chunkPart<{ variant?: 'dock' | 'inline'; hidden?: boolean }>('vorla-dock', 'VorlaDock');

export function VorlaDockHost() {
  const on = useVorlaPresence((state) => state.on);
  const chatHolds = media.useMediaPlayer((state) => state.item !== null && state.status !== 'конец' && state.prefs.panel !== 'off');
  if (!on || chatHolds) return null;
  return (
    <PanelGuard название="Плеер Vorla" тесно ждём={null}>
      <VorlaDock variant="dock" />
    </PanelGuard>
  );
}
