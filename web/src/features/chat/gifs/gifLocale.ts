// The language and country the GIF service is asked in, from the browser's language tag.
export interface GifLocale {
  language: string;
  country: string;
}

const COUNTRY_OF: Record<string, string> = { ru: 'RU', uk: 'UA', be: 'BY', kk: 'KZ', en: 'US', de: 'DE', fr: 'FR', es: 'ES', pt: 'BR', pl: 'PL', tr: 'TR' };

export function gifLocale(tag: string | undefined): GifLocale {
  const [first = '', second = ''] = (tag ?? '').split(/[-_]/);
  const language = /^[a-z]{2}$/i.test(first) ? first.toLowerCase() : 'ru';
  const country = /^[a-z]{2}$/i.test(second) ? second.toUpperCase() : (COUNTRY_OF[language] ?? 'US');
  return { language, country };
}
