// A new event's draft left unsaved, kept in memory per account and guild and offered the next time.
import type { EventWizardDraft } from './wizardDraft';

const kept = new Map<string, EventWizardDraft>();
const keyOf = (account: string, guildId: string) => `${account}:${guildId}`;

export const keptDraft = (account: string, guildId: string): EventWizardDraft | undefined => kept.get(keyOf(account, guildId));
export const keepDraft = (account: string, guildId: string, draft: EventWizardDraft): void => void kept.set(keyOf(account, guildId), draft);
export const forgetDraft = (account: string, guildId: string): void => void kept.delete(keyOf(account, guildId));
