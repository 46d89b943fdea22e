// Which sections of a server's settings window a member may open: any one listed bit opens a
// section (the admin bit opens all), and the settings entry is offered when any section opens.
import { canAny, PERM, type PermName } from './permissionBits';

export const РАЗДЕЛЫ_НАСТРОЕК_СЕРВЕРА = {
  overview: ['MANAGE_GUILD'],
  profile: ['MANAGE_GUILD', 'MANAGE_APPEARANCE'],
  tag: ['MANAGE_GUILD', 'MANAGE_APPEARANCE'],
  boosts: ['MANAGE_GUILD'],
  emoji: ['MANAGE_GUILD', 'CREATE_EXPRESSIONS', 'MANAGE_EXPRESSIONS'],
  stickers: ['MANAGE_GUILD', 'CREATE_EXPRESSIONS', 'MANAGE_EXPRESSIONS'],
  soundboard: ['MANAGE_GUILD', 'CREATE_EXPRESSIONS', 'MANAGE_EXPRESSIONS'],
  invites: ['MANAGE_GUILD'],
  access: ['MANAGE_GUILD'],
  automod: ['MANAGE_GUILD'],
  members: ['MANAGE_GUILD', 'MANAGE_ROLES', 'BAN_MEMBERS'],
  roles: ['MANAGE_ROLES'],
  bans: ['BAN_MEMBERS'],
  audit: ['VIEW_AUDIT_LOG'],
  requests: ['KICK_MEMBERS'],
  integrations: ['MANAGE_GUILD', 'MANAGE_WEBHOOKS'],
} as const satisfies Record<string, readonly PermName[]>;

export type SettingsSection = keyof typeof РАЗДЕЛЫ_НАСТРОЕК_СЕРВЕРА;

export const можноВРаздел = (mask: number, section: SettingsSection): boolean =>
  canAny(mask, ...РАЗДЕЛЫ_НАСТРОЕК_СЕРВЕРА[section].map((name) => PERM[name]));

export const можноВНастройкиСервера = (mask: number, except: readonly SettingsSection[] = []): boolean =>
  (Object.keys(РАЗДЕЛЫ_НАСТРОЕК_СЕРВЕРА) as SettingsSection[]).some((section) => !except.includes(section) && можноВРаздел(mask, section));
