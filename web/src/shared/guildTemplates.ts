// The starting layouts a new server can be made from.
export interface GuildTemplate {
  id: string;
  label: string;
  lead: string;
  categories: { name: string; text: string[]; voice: string[] }[];
}

const section = (name: string, text: string[], voice: string[] = []) => ({ name, text, voice });

export const GUILD_TEMPLATES: readonly GuildTemplate[] = [
  {
    id: 'blank',
    label: 'Свой шаблон',
    lead: 'Один текстовый и один голосовой канал. Дальше — как захотите.',
    categories: [section('Текстовые каналы', ['общий']), section('Голосовые каналы', [], ['Голосовой'])],
  },
  {
    id: 'gaming',
    label: 'Игры',
    lead: 'Для тех, кто собирается играть вместе: место договориться и комнаты, чтобы разойтись по составам.',
    categories: [section('Общее', ['общий', 'сбор-состава', 'скриншоты']), section('Голосовые', [], ['Лобби', 'Катка 1', 'Катка 2'])],
  },
  {
    id: 'friends',
    label: 'Друзья',
    lead: 'Небольшой круг своих: один разговор, одна комната, немного места под фото и планы.',
    categories: [section('Болтовня', ['общий', 'фотки', 'планы']), section('Голосовые', [], ['Посидеть'])],
  },
  {
    id: 'study',
    label: 'Учебная группа',
    lead: 'Учебная группа: разбор заданий, вопросы и комната, чтобы делать домашку вместе.',
    categories: [section('Учёба', ['общий', 'вопросы', 'материалы']), section('Голосовые', [], ['Учимся вместе', 'Тихая комната'])],
  },
  {
    id: 'club',
    label: 'Школьный клуб',
    lead: 'Клуб или кружок: объявления отдельно от разговоров, встречи по расписанию и комната для собраний.',
    categories: [
      section('Информация', ['добро-пожаловать', 'объявления']),
      section('Клуб', ['общий', 'встречи', 'идеи']),
      section('Голосовые', [], ['Собрание', 'Кружок']),
    ],
  },
  {
    id: 'community',
    label: 'Местное сообщество',
    lead: 'Открытый сервер: правила и объявления отдельно от разговоров, чтобы новичок сразу понял, куда пришёл.',
    categories: [
      section('Информация', ['правила', 'объявления']),
      section('Общение', ['общий', 'флудилка', 'предложения']),
      section('Голосовые', [], ['Общий', 'Второй']),
    ],
  },
  {
    id: 'creators',
    label: 'Художники и авторы',
    lead: 'Для тех, кто что-то делает и показывает: работы, разбор, эфиры.',
    categories: [section('Работы', ['общий', 'работы', 'разбор']), section('Голосовые', [], ['Эфир', 'Кулуары'])],
  },
];

export const guildTemplate = (id: string | undefined): GuildTemplate => GUILD_TEMPLATES.find((template) => template.id === id) ?? GUILD_TEMPLATES[0];

export function templateSize(template: GuildTemplate): { text: number; voice: number } {
  return template.categories.reduce((size, category) => ({ text: size.text + category.text.length, voice: size.voice + category.voice.length }), {
    text: 0,
    voice: 0,
  });
}

