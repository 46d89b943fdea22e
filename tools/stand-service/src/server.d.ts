interface StandAccountFields {
  steamId64: string;
  username: string;
  email: string;
  name: string;
  verified: boolean;
  // The base32 secret of the account's authenticator codes, when the second factor is on.
  mfaSecret?: string;
  banned?: boolean;
  deleted?: boolean;
}

/** An account a stand starts with; its password is kept only as a salted key. */
export interface StandAccount extends StandAccountFields {
  password: string;
}

/** An account as the stand keeps it. */
export interface StandStoredAccount extends StandAccountFields {
  passwordHash: string | null;
  avatar?: string | null;
  settings?: Record<string, unknown>;
}

export interface StandConfig {
  captchaAfter: number;
  lockAfter: number;
  lockSeconds: number;
  challengeDifficulty: number;
  turnstileSiteKey: string | null;
  consentCaptcha: boolean;
  /** Searches an account may start per ten seconds. */
  searchLimit?: number;
  /** Member lookups an account may start per ten seconds. */
  memberSearchLimit?: number;
  /** The local media room voice grants are minted for; null: voice is unavailable. */
  voiceRoom: { url: string; apiKey: string; apiSecret: string } | null;
  /** A regional connection every voice grant carries; null: none. */
  voiceRegion: { region: 'msk' | 'fi'; generation: string; revision: string } | null;
  voiceDtx: boolean;
  /** Invite links per page of a server's list (50 unless set). */
  invitePage?: number;
}

export interface StandGuild {
  id: string;
  name: string;
  icon?: string | null;
  online?: number;
  byApplication?: boolean;
  doorClosed?: boolean;
  invitesPaused?: boolean;
  /** The marks the guild carries, comma-separated. */
  badge?: string | null;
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

/** A stored message as the pages carry it. */
export interface StandMessage {
  id: string;
  channelId: string;
  authorId: string;
  authorName: string;
  content: string;
  createdAt: string;
  replyTo?: { id: string; authorId: string; authorName: string; content: string };
  attachments?: Record<string, unknown>[];
}

export interface StandService {
  origin: string;
  port: number;
  /** What the "/__stand/" routes take in the x-stand-token header. */
  controlToken: string;
  state: {
    config: StandConfig;
    log: { method: string; path: string; at: number; caps: string | null; authorization: string | null }[];
    accounts: Map<string, StandStoredAccount>;
    guilds: Map<string, StandGuild>;
    invites: Map<string, { guildId: string }>;
    groupInvites: Map<string, { name: string | null; capacity?: number; members: Set<string> }>;
    /** Direct and group conversations by channel id: their participants. */
    conversations: Map<string, Set<string>>;
    savedAccounts: string[];
    steamPending: StandSteamPending | null;
    /** Messages by channel, oldest first. */
    chat: { channels: Map<string, StandMessage[]> };
    /** The games each account last said it plays. */
    playing: Map<string, { exe: string; name: string; appId?: string }[]>;
    /** Scripted answers not yet used up, in the order they are matched. */
    scripts: { method: string; path: string; times: number }[];
    /** Open sessions by the SHA-256 of their token. */
    sessions: Map<string, { steamId64: string; revoked: boolean; createdAt: number }>;
    reset(): void;
  };
  close(): Promise<void>;
}

/** The base32 secret of boris's authenticator codes, for tests that sign in as him. */
export const BORIS_MFA_SECRET: string;

export function startStandService(options?: {
  port?: number;
  host?: string;
  webRoot?: string;
  /** Sends the shell's page policy with every page of the web root, as the shell does. */
  pagePolicy?: boolean;
  accounts?: StandAccount[];
  config?: Partial<StandConfig>;
  /** Where accounts and sessions are kept across restarts; without it they live in memory only. */
  dataDir?: string;
  /** The control routes' token; a random one when absent. */
  controlToken?: string;
  /** Tests: JSON answers are held to the page's wire schemas; a misfit is logged and fails `close`. */
  checkAnswers?: boolean;
  /** A stand-in of the sibling music service on a loopback port of its own. */
  vorla?: boolean;
  /** Tests: the timers the gateway's deadlines run on (a virtual clock's), the real ones when absent. */
  timers?: { setTimeout(run: () => void, ms: number): unknown };
  /** Tests: the resolver of bot event hosts ({address, family} for each address), the system's when absent. */
  resolveHost?: (hostname: string) => Promise<{ address: string; family: number }[]>;
}): Promise<StandService>;
