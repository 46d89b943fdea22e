// The server-wide webhooks page: it opens on the rows the integrations tab read, creates one at
// once when the tab asked for it, and keeps the tab's rows current.
import { useEffect, useState } from 'react';
import { WebhooksManager, type WebhooksController } from '../webhooks/WebhooksManager';
import { useIntegrationsHold } from './integrationsHold';

export function GuildWebhooksPage({ guildId, onDraftChange }: { guildId: string; onDraftChange: (handle: WebhooksController | null) => void }) {
  const [start] = useState(() => {
    const hold = useIntegrationsHold.getState();
    return hold.guildId === guildId ? { rows: hold.data?.webhooks ?? null, createOnOpen: hold.createOnOpen } : { rows: null, createOnOpen: false };
  });
  // Asked once: coming back to the page later does not create another.
  useEffect(() => useIntegrationsHold.setState({ createOnOpen: false }), []);
  return (
    <WebhooksManager
      mode="guild"
      guildId={guildId}
      rows={start.rows}
      createOnOpen={start.createOnOpen}
      onRowsChange={(rows) => {
        const hold = useIntegrationsHold.getState();
        if (hold.guildId === guildId && hold.data) useIntegrationsHold.setState({ data: { ...hold.data, webhooks: rows } });
      }}
      onDraftChange={(controller) => onDraftChange(controller && { ...controller, busy: controller.saving })}
    />
  );
}

// The channel settings' webhooks page shows the manager itself, from the same module.
export { WebhooksManager } from '../webhooks/WebhooksManager';

export default GuildWebhooksPage;
