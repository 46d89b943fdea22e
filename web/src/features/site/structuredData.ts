// The JSON-LD graph of a static page: who publishes the site, the application, the page itself,
// and for the home and guide pages their questions and breadcrumbs.
import type { GuideRecord, RichText } from './guideRecord';
import { guideDate } from './guideRecord';
import { LANDING_QUESTIONS, type Question } from './landingQuestions';
import { DEFAULT_META, metaOf } from './pageMeta';
import { plainText } from './RichText';
import { SITE_ORIGIN } from './siteSettings';
import { isTopicPath, shortNameOf } from './siteLinks';

const FEATURES = [
  'Голосовые каналы без звонков',
  'Текстовые каналы и личные сообщения',
  'Показ экрана в 1440p и 60 кадров в секунду',
  'Шумоподавление',
  'Рация по клавише поверх игр в приложении для Windows',
  'Серверы с ролями и правами на каналы',
  'Приглашение по ссылке',
  'Входящие вебхуки с адресами привычного формата',
];

const questions = (items: readonly Question[]) =>
  items.map((item) => ({ '@type': 'Question', name: item.question, acceptedAnswer: { '@type': 'Answer', text: plainText(item.answer as RichText) } }));

function breadcrumb(guide: GuideRecord, url: string) {
  const names: [string, string][] = [['QUORIN', `${SITE_ORIGIN}/`]];
  if (guide.crumb) {
    if (isTopicPath(guide.crumb.parent)) names.push([shortNameOf(guide.crumb.parent), SITE_ORIGIN + guide.crumb.parent]);
    names.push([guide.crumb.name, url]);
  } else {
    names.push([guide.h1.join(' '), url]);
  }
  return names.map(([name, item], index) => ({ '@type': 'ListItem', position: index + 1, name, item }));
}

export function structuredData(path: string, guide: GuideRecord | null): object {
  const meta = metaOf(path);
  const url = SITE_ORIGIN + meta.canonicalPath;
  const organization = { '@id': `${SITE_ORIGIN}/#organization` };
  const graph: object[] = [
    {
      '@type': 'Organization',
      ...organization,
      name: 'QUORIN',
      url: `${SITE_ORIGIN}/`,
      description: DEFAULT_META.description,
      logo: { '@type': 'ImageObject', url: `${SITE_ORIGIN}/icon-512.png`, width: 512, height: 512 },
    },
    { '@type': 'WebSite', '@id': `${SITE_ORIGIN}/#website`, url: `${SITE_ORIGIN}/`, name: 'QUORIN', alternateName: new URL(SITE_ORIGIN).hostname, inLanguage: 'ru-RU', publisher: organization },
    {
      '@type': 'SoftwareApplication',
      '@id': `${SITE_ORIGIN}/#application`,
      name: 'QUORIN',
      url: `${SITE_ORIGIN}/`,
      description: DEFAULT_META.description,
      applicationCategory: 'CommunicationApplication',
      applicationSubCategory: 'Голосовой чат',
      featureList: FEATURES,
      operatingSystem: 'Windows, Web',
      downloadUrl: `${SITE_ORIGIN}/download/QUORIN-setup.exe`,
      image: `${SITE_ORIGIN}/og.png`,
      inLanguage: 'ru',
      offers: { '@type': 'Offer', price: '0', priceCurrency: 'RUB' },
      publisher: organization,
    },
    {
      '@type': 'WebPage',
      '@id': `${url}#webpage`,
      url,
      name: meta.title,
      description: meta.description,
      inLanguage: 'ru-RU',
      isPartOf: { '@id': `${SITE_ORIGIN}/#website` },
      about: { '@id': `${SITE_ORIGIN}/#application` },
      ...(guide ? { dateModified: guideDate(guide).iso } : {}),
    },
  ];
  if (meta.canonicalPath === '/') graph.push({ '@type': 'FAQPage', '@id': `${url}#faq`, mainEntity: questions(LANDING_QUESTIONS) });
  if (guide) {
    graph.push({ '@type': 'FAQPage', '@id': `${url}#faq`, mainEntity: questions(guide.faq) });
    graph.push({ '@type': 'BreadcrumbList', '@id': `${url}#breadcrumbs`, itemListElement: breadcrumb(guide, url) });
  }
  return { '@context': 'https://schema.org', '@graph': graph };
}
