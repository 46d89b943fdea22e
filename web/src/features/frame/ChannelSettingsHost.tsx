// Shows the settings window of the channel it was opened for.
import { useEffect } from 'react';
import { ChannelSettingsModal } from './chunks';
import { closeChannelSettings, followChannelSettings, useChannelSettingsOpen } from '../../window/channelSettingsOpen';
import { PanelGuard } from '../../kit/PanelGuard';

export function ChannelSettingsHost() {
  const channelId = useChannelSettingsOpen((state) => state.channelId);
  const фокус = useChannelSettingsOpen((state) => state.фокус);
  useEffect(() => followChannelSettings(), []);
  if (channelId === null) return null;
  return (
    <PanelGuard название="Настройки канала" приЗакрытии={closeChannelSettings} ждём="Открываем настройки канала…">
      <ChannelSettingsModal channelId={channelId} фокус={фокус ?? undefined} onClose={closeChannelSettings} />
    </PanelGuard>
  );
}
