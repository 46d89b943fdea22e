// The integrations tab as the server's settings window shows it, sharing what it read with the
// webhooks page.
import { GuildIntegrations } from './GuildIntegrations';
import { useIntegrationsHold } from './integrationsHold';

export function GuildIntegrationsPage({ guildId, mayManageWebhooks, onOpenWebhooks }: { guildId: string; mayManageWebhooks: boolean; onOpenWebhooks: () => void }) {
  const hold = useIntegrationsHold();
  const cached = hold.guildId === guildId && hold.data ? { guildId, data: hold.data } : null;
  return (
    <GuildIntegrations
      guildId={guildId}
      cached={cached}
      onData={(data) => useIntegrationsHold.setState({ guildId, data, createOnOpen: false })}
      onOpenWebhooks={
        mayManageWebhooks
          ? (createOnOpen) => {
              useIntegrationsHold.setState({ createOnOpen });
              onOpenWebhooks();
            }
          : undefined
      }
    />
  );
}

export default GuildIntegrationsPage;
