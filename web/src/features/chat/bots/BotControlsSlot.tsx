// Where a bot's controls stand: the live module once it has loaded and bot features are on, else
// the same controls drawn as disabled buttons with their labels.
import { Suspense } from 'react';
import type { z } from 'zod';
import { BotControls } from '../chunks';
import { PanelGuard } from '../../../kit/PanelGuard';
import { botsFeatureEnabled } from '../../../services/session/featureFlags';
import type { botComponentInput } from '../../../shared/wire/bots';
import { BotControlsAtRest } from '../cards/BotContent';
import type { ControlSource } from './pressControl';

export function BotControlsSlot({ source, components }: { source: ControlSource; components: readonly z.infer<typeof botComponentInput>[] }) {
  if (components.length === 0) return null;
  const resting = <BotControlsAtRest components={components} />;
  if (!botsFeatureEnabled()) return resting;
  return (
    <PanelGuard название="Управление приложением" тесно ждём={null}>
      <Suspense fallback={resting}>
        <BotControls source={source} components={components} />
      </Suspense>
    </PanelGuard>
  );
}
