// The three legal documents. Their texts are placeholders marked as such until the operator's
// lawyers write them; the passages that follow from the service's own data are generated here.
import { LEGAL_VERSION, LEGAL_VERSION_PREVIOUS } from '../../shared/limits';
import { SEVERITY_DAYS, STANDING_NAME } from '../../shared/vocabularies';
import type { LegalKind } from '../../services/router/publicPaths';
import { НЕ_ПРОДАЁТСЯ_НИКОГДА } from './freeForever';
import type { RichText } from './guideRecord';
import { ПРОДАВЕЦ, type Seller } from './seller';

export interface LegalSection {
  id: string;
  title: string;
  body: RichText[];
}

export interface LegalDocument {
  title: string;
  lead: string;
  изменения: { дата: string; строки: string[] };
  разделы: LegalSection[];
}

export const DELETION_GRACE_DAYS = 14;
const PLACEHOLDER = 'Черновик: текст этого раздела готовится и будет опубликован в следующей редакции.';

/** An ISO date in the documents' long form: "27 сентября 2026 года". */
export function legalDate(iso: string): string {
  const text = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC' }).format(new Date(`${iso}T00:00:00Z`));
  return text.replace(/\s*г\.?$/u, ' года');
}

export function sellerPassage(seller: Seller): (string | { href: string; text: string })[] {
  const numbers = [seller.инн ? `ИНН ${seller.инн}` : null, seller.огрн ? `ОГРН ${seller.огрн}` : null].filter((part) => part !== null);
  return [
    `Сервис QUORIN предоставляет ${seller.имя}. Связаться с нами можно по адресу `,
    { href: `mailto:${seller.почта}`, text: seller.почта },
    numbers.length > 0 ? `. Реквизиты: ${numbers.join(', ')}.` : '.',
  ];
}

function standingPassage(): string {
  const levels = Object.values(STANDING_NAME).map((name) => `«${name}»`).join(', ');
  return `Состояние аккаунта проходит ступени ${levels}. Лёгкое нарушение учитывается ${SEVERITY_DAYS.light} дней, среднее — ${SEVERITY_DAYS.medium} дней, тяжёлое — ${SEVERITY_DAYS.heavy} дней.`;
}

const section = (id: string, title: string, ...body: RichText[]): LegalSection => ({ id, title, body: body.length > 0 ? body : [PLACEHOLDER] });

const changes = { дата: legalDate(LEGAL_VERSION_PREVIOUS), строки: ['Черновик: перечень изменений этой редакции готовится.'] };

export function legalDocument(kind: LegalKind): LegalDocument {
  switch (kind) {
    case 'terms':
      return {
        title: 'Пользовательское соглашение',
        lead: 'Черновик документа: условия, на которых работает QUORIN. Окончательный текст готовится.',
        изменения: changes,
        разделы: [
          section('obshie', 'Общие положения', sellerPassage(ПРОДАВЕЦ)),
          section('kto-mozhet', 'Кто может пользоваться сервисом'),
          section('akkaunt', 'Аккаунт и безопасность'),
          section('vozmozhnosti', 'Возможности сервиса'),
          section('dengi', 'Платные возможности, оплата и возврат', `Никогда не продаются: ${НЕ_ПРОДАЁТСЯ_НИКОГДА.map((item) => item.toLocaleLowerCase('ru')).join('; ')}.`),
          section('prilozhenie', 'Приложение для компьютера'),
          section('kontent', 'Пользовательский контент'),
          section('modertsiya', 'Правила и модерация', ['Правила общения собраны в ', { href: '/community-guidelines', text: 'правилах сообщества' }, '.']),
          section('dannye', 'Персональные данные', ['Как мы обрабатываем данные, сказано в ', { href: '/privacy', text: 'политике конфиденциальности' }, '.']),
          section('storonnie', 'Сторонние сервисы'),
          section('dostupnost', 'Доступность и ответственность'),
          section('udalenie', 'Удаление аккаунта', `После запроса на удаление аккаунт хранится ещё ${DELETION_GRACE_DAYS} дней; вход в этот срок отменяет удаление.`),
          section('izmeneniya', 'Изменение соглашения'),
          section('pravo', 'Применимое право и обращения', sellerPassage(ПРОДАВЕЦ)),
        ],
      };
    case 'community':
      return {
        title: 'Правила сообщества',
        lead: 'Черновик документа: что можно и чего нельзя в QUORIN и как работает жалоба.',
        изменения: changes,
        разделы: [
          section('uvazhenie', 'Уважайте других'),
          section('zapret', 'Запрещённый контент'),
          section('spam', 'Спам и злоупотребления'),
          section('zhaloby', 'Жалобы'),
          section('moderatsiya', 'Модерация'),
          section('stupeni', 'Ступени и обжалование', standingPassage()),
          section('obrashcheniya', 'Обращения', sellerPassage(ПРОДАВЕЦ)),
        ],
      };
    case 'privacy':
      return {
        title: 'Политика конфиденциальности',
        lead: 'Черновик документа: какие данные обрабатывает QUORIN и зачем.',
        изменения: changes,
        разделы: [
          section('kto', 'Кто обрабатывает данные', sellerPassage(ПРОДАВЕЦ)),
          section('sostav', 'Какие данные обрабатываются'),
          section('steam', 'Что мы получаем из Steam'),
          section('prilozhenie', 'Что приложение читает на вашем компьютере'),
          section('ssylki', 'Ссылки в сообщениях'),
          section('cookie', 'Cookie'),
          section('zachem', 'Для чего нужны данные'),
          section('komu', 'Кому данные могут передаваться'),
          section('skolko', 'Сколько мы храним'),
          section('zashchita', 'Защита'),
          section('vybor', 'Что вы можете выключить'),
          section('udalenie', 'Доступ к данным и удаление', `Удалённый аккаунт хранится ещё ${DELETION_GRACE_DAYS} дней, затем его данные стираются.`),
          section('izmeneniya', 'Изменения политики'),
        ],
      };
  }
}

export const LEGAL_LINKS: readonly { kind: LegalKind; path: string; title: string; hint: string; short: string }[] = [
  { kind: 'terms', path: '/terms', title: 'Пользовательское соглашение', hint: 'Условия использования сервиса', short: 'Соглашение' },
  { kind: 'community', path: '/community-guidelines', title: 'Правила сообщества', hint: 'Что можно и чего нельзя, и как работает жалоба', short: 'Правила' },
  { kind: 'privacy', path: '/privacy', title: 'Политика конфиденциальности', hint: 'Какие данные мы обрабатываем и зачем', short: 'Конфиденциальность' },
];

export const LEGAL_VERSION_DATE = { iso: LEGAL_VERSION, text: legalDate(LEGAL_VERSION) };
