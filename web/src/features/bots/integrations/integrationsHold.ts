// What the integrations tab hands to the webhooks page beside it: the integrations last read for a
// server (so the page opens on their rows) and whether it opens by creating a webhook.
import { create } from 'zustand';
import type { Integrations } from '../../../shared/wire/bots';

interface Hold {
  guildId: string | null;
  data: Integrations | null;
  createOnOpen: boolean;
}

export const useIntegrationsHold = create<Hold>(() => ({ guildId: null, data: null, createOnOpen: false }));
