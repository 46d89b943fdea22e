// Types of the stand-in's bot replies, for the browser tests that answer as a bot.
export interface StandInstall {
  applicationId: string;
  installationId: string;
  installationVersion: number;
  tokenVersion: number;
  serviceId: string;
  name: string;
  guildId: string;
}
export function privateReply(state: unknown, install: StandInstall, call: { channelId: string; receiptId: string }, userId: string, body: unknown): void;
