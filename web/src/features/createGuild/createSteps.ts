// What the creation dialog computes: the code in a pasted invite, the preset name, a template's
// channel counts.
import { templateSize, type GuildTemplate } from '../../shared/guildTemplates';
import { склонение } from '../../shared/text';
import { nameIn } from '../../shared/nameCase';

export const GUILD_NAME_MAX = 64;

/** The invite code in a pasted text: cut at "?" or "#", trailing slashes dropped, the last path segment. */
export function inviteCodeFrom(text: string): string {
  const cut = text.trim().split(/[?#]/, 1)[0].replace(/\/+$/, '');
  return cut.slice(cut.lastIndexOf('/') + 1);
}

export const presetGuildName = (userName: string) => `Сервер ${nameIn(userName, 'genitive')}`.trim().slice(0, GUILD_NAME_MAX);

export function templateCountLine(template: GuildTemplate): string {
  const { text, voice } = templateSize(template);
  return `${text} ${склонение(text, ['текстовый', 'текстовых', 'текстовых'])} · ${voice} ${склонение(voice, ['голосовой', 'голосовых', 'голосовых'])}`;
}
