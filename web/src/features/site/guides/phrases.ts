// The figures and names the guide texts quote, read from the limits table and the templates each
// time a record is built, so that a page never states an old limit.
import { потолок } from '../../../shared/ceilings';
import { GUILD_TEMPLATES } from '../../../shared/guildTemplates';
import { склонение } from '../../../shared/text';

export const peopleCount = (n: number): string => `${n} ${склонение(n, ['человек', 'человека', 'человек'])}`;

export const peopleInVoiceChannel = () => peopleCount(потолок('людей в голосовом канале'));
export const megabytesPerFile = () => потолок('мегабайт на файл');
export const megabytesPerFileSubscribed = () => потолок('мегабайт на файл', 'подписка');
export const serversPerPerson = () => потолок('серверов на человека');
export const friendsLimit = () => потолок('друзей');
export const peopleInGroup = () => peopleCount(потолок('человек в групповой переписке'));
export const channelsPerServer = () => потолок('каналов на сервер');

export const cameras = () => `20 ${склонение(20, ['камеры', 'камер', 'камер'])}`;
export const screenShares = () => `3 ${склонение(3, ['показа экрана', 'показов экрана', 'показов экрана'])}`;

export const templateLabel = (id: string): string => GUILD_TEMPLATES.find((template) => template.id === id)?.label ?? id;

export const PRICES_LINK = { href: '/pricing', text: 'Цены' } as const;
export const TERMS_LINK = { href: '/terms', text: 'пользовательском соглашении' } as const;

/** The text of a page whose words are still to be written; shown as such. */
export const DRAFT_TEXT = 'Черновик: текст этого раздела ещё пишется.';
