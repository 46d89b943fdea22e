// The phrases that invite a person to set a status, weighted by the hour, the weekday and what they
// are doing; the last one shown is not picked again while others remain.
const ALWAYS = [
  'Что у вас на уме?', 'Чем сейчас заняты?', 'Что слушаете?', 'Что смотрите?', 'Что читаете?', 'Как настроение?', 'Что нового?',
  'Над чем сейчас работаете?', 'Чего вкусненького вам бы сейчас хотелось?', 'Куда бы сейчас сбежали на денёк?', 'Что посоветуете послушать?',
  'Во что бы сейчас поиграли?', 'Чем порадовал сегодняшний день?', 'Что учите в последнее время?', 'Выразите своё непопулярное мнение!',
  'Похвастайтесь чем-нибудь!', 'Поделитесь песней, что крутится в голове!', 'Порекомендуйте игру на вечер!',
];
const GAME_NAME_MAX = 22;

function byHour(hour: number): string[] {
  if (hour >= 5 && hour <= 10) return ['Как спалось?', 'Какие планы на день?', 'Кофе или чай?'];
  if (hour >= 11 && hour <= 16) return ['Как проходит день?', 'Что сегодня на обед?'];
  if (hour >= 17 && hour <= 22) return ['Чем займётесь вечером?', 'Как прошёл день?'];
  return ['Не спится?', 'Что не даёт уснуть?'];
}

function byWeekday(day: number): string[] {
  if (day === 5) return ['Какие планы на выходные?'];
  if (day === 6 || day === 0) return ['Как проходят выходные?'];
  return day === 1 ? ['Как начало недели?'] : [];
}

export interface PromptContext {
  now: Date;
  game?: string | null;
  inVoice?: boolean;
}

/** Every phrase with its weight: 1 for the general ones, 3 for those that fit the moment. */
export function statusPrompts({ now, game, inVoice = false }: PromptContext): Map<string, number> {
  const weights = new Map(ALWAYS.map((phrase) => [phrase, 1]));
  const fitting = [...byHour(now.getHours()), ...byWeekday(now.getDay())];
  const name = game?.trim();
  if (name) {
    if (name.length <= GAME_NAME_MAX) fitting.push(`Как вам «${name}»?`);
    fitting.push('Как игра?');
  }
  if (inVoice) fitting.push('О чём сейчас разговор?');
  for (const phrase of fitting) weights.set(phrase, 3);
  return weights;
}

let lastPrompt: string | null = null;

export function choosePrompt(context: PromptContext, random = Math.random): string {
  const weights = statusPrompts(context);
  if (lastPrompt !== null && weights.size > 1) weights.delete(lastPrompt);
  const total = [...weights.values()].reduce((sum, weight) => sum + weight, 0);
  let point = random() * total;
  for (const [phrase, weight] of weights) {
    point -= weight;
    if (point < 0) return (lastPrompt = phrase);
  }
  return (lastPrompt = [...weights.keys()].at(-1)!);
}
