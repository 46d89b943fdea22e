export interface StandAccount {
  steamId64: string;
  username: string;
  email: string;
  password: string;
  name: string;
  verified: boolean;
  mfaCode?: string;
  banned?: boolean;
  deleted?: boolean;
}

export interface StandConfig {
  captchaAfter: number;
  lockAfter: number;
  lockSeconds: number;
  challengeDifficulty: number;
  turnstileSiteKey: string | null;
  consentCaptcha: boolean;
}

export interface StandGuild {
  id: string;
  name: string;
  icon?: string | null;
  online?: number;
  byApplication?: boolean;
  doorClosed?: boolean;
  members: Set<string>;
}

export interface StandSteamPending {
  steamId64: string;
  name: string;
  avatar?: string | null;
  isNew: boolean;
  view: string;
  pendingRef: string;
}

export interface StandGatewayLog {
  open: number;
  connections: { at: number; query: string; authorized: boolean }[];
  received: { t: string; d?: unknown; at: number; connection: number }[];
  stored: { id: string; channelId: string; authorId: string; content: string; createdAt: string }[];
}

export interface StandService {
  origin: string;
  port: number;
  state: {
    config: StandConfig;
    log: { method: string; path: string; at: number; caps: string | null; authorization: string | null }[];
    accounts: Map<string, StandAccount & { avatar?: string | null }>;
    guilds: Map<string, StandGuild>;
    invites: Map<string, { guildId: string }>;
    groupInvites: Map<string, { name: string | null; capacity?: number; members: Set<string> }>;
    savedAccounts: string[];
    steamPending: StandSteamPending | null;
    reset(): void;
  };
  close(): Promise<void>;
}

export function startStandService(options?: {
  port?: number;
  host?: string;
  webRoot?: string;
  accounts?: StandAccount[];
  config?: Partial<StandConfig>;
}): Promise<StandService>;
