// Taking offending parts off a profile: which parts can go, what the form still lacks, the body it
// sends, and the sentence that tells the operator what was done.
import { usernameSchema } from '../../../shared/accountRules';
import type { UserDetail } from '../consoleWire';

export const STRIP_PARTS = [
  ['avatar', 'Аватар'],
  ['banner', 'Баннер профиля'],
  ['bio', 'Описание, произношение и статус'],
  ['name', 'Имя'],
  ['username', 'Логин для входа'],
] as const;
export type StripPart = (typeof STRIP_PARTS)[number][0];
export const LOOK_BANS = [
  ['не запрещать', 0],
  ['на сутки', 1],
  ['на 3 дня', 3],
  ['на неделю', 7],
  ['на месяц', 30],
] as const;

export interface StripForm {
  parts: StripPart[];
  name: string;
  login: string;
  avatar: string | null;
  uploading: boolean;
  reason: string;
  banDays: number;
}
export const EMPTY_STRIP: StripForm = { parts: [], name: '', login: '', avatar: null, uploading: false, reason: '', banDays: 0 };

/** The parts this account has to offer: the login only for a login-and-password account that has one. */
export const offeredParts = (user: Pick<UserDetail, 'provider' | 'username'>) => STRIP_PARTS.filter(([key]) => key !== 'username' || (user.provider === 'local' && user.username !== null));

const normalLogin = (text: string) => text.trim().toLowerCase();
export const loginRefusal = (form: StripForm): string | null =>
  form.parts.includes('username') && form.login.trim() !== '' && !usernameSchema.safeParse(normalLogin(form.login)).success ? '3–32 знака: латиница, цифры и «_», начинается с буквы' : null;

/** The first thing the form still needs before it may be sent, or null. */
export function stripBlocker(form: StripForm): string | null {
  if (form.reason.trim().length < 2) return 'Напишите причину';
  if (loginRefusal(form) !== null) return 'Исправьте логин';
  if (form.uploading) return 'Дождитесь загрузки картинки';
  if (form.parts.length === 0 && form.banDays === 0) return 'Отметьте, что снять, или выберите срок запрета';
  return null;
}

const replacements = (form: StripForm) => ({
  ...(form.parts.includes('name') && form.name.trim() !== '' ? { имя: form.name.trim() } : {}),
  ...(form.parts.includes('username') && form.login.trim() !== '' ? { логин: normalLogin(form.login) } : {}),
  ...(form.parts.includes('avatar') && form.avatar !== null ? { аватар: form.avatar } : {}),
});

export const replacesSomething = (form: StripForm): boolean => Object.keys(replacements(form)).length > 0;

export const stripBody = (form: StripForm) => ({ снять: form.parts, причина: form.reason.trim(), ...(form.banDays > 0 ? { запретДней: form.banDays } : {}), ...replacements(form) });

/** The hint under the choices: what a ban does, or what happens without one. */
export function stripHint(form: StripForm, user: Pick<UserDetail, 'provider'>): string {
  if (form.banDays > 0) return 'Пока запрет действует, человек не сможет поменять имя и оформление — ни вручную, ни через Steam. Придёт письмо с причиной, решение можно обжаловать.';
  if (user.provider !== 'local' && (form.parts.includes('name') || form.parts.includes('avatar'))) return 'Это аккаунт Steam: без запрета имя и аватар вернутся из Steam при следующей сверке.';
  return 'Без запрета человек может поставить то же самое обратно в любой момент.';
}

export interface StripAnswer {
  снято: string[];
  имя?: string;
  логин?: string;
  наказание?: { дней: number };
}

/** What the operator reads after the service took the parts off. */
export function stripResultLine(answer: StripAnswer, replaced: boolean): string {
  const labels = STRIP_PARTS.filter(([key]) => answer.снято.includes(key)).map(([, label]) => label.toLocaleLowerCase('ru-RU'));
  const parts = [
    labels.length > 0 ? `${replaced ? 'Изменено' : 'Снято'}: ${labels.join(', ')}` : 'Снимать было нечего — этого у человека уже нет',
    ...(answer.имя !== undefined ? [`имя теперь «${answer.имя}»`] : []),
    ...(answer.логин !== undefined ? [`логин для входа — ${answer.логин}`] : []),
    ...(answer.наказание ? [`смена оформления закрыта на ${answer.наказание.дней} дн.`] : []),
  ];
  const line = parts.join('; ');
  return line.endsWith('.') ? line : `${line}.`;
}
