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
}

export interface StandService {
  origin: string;
  port: number;
  state: {
    config: StandConfig;
    log: { method: string; path: string; at: number; caps: string | null; authorization: string | null }[];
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
