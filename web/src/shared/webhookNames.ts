// A webhook's name as it is shown: cleaned of invisible and control characters, and never one that
// passes for the product or its staff; new webhooks take the first free default name.
export const DEFAULT_WEBHOOK_NAME = 'Капитан Хук';
const RESERVED_EXACT = new Set(['система', 'system', 'поддержка', 'support']);
const RESERVED_WORDS = ['quorin', 'quoval'];
const INVISIBLE = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Default_Ignorable_Code_Point}]/gu;

export const cleanWebhookName = (name: string): string => name.replace(INVISIBLE, '').replace(/\s+/gu, ' ').trim();

export function isReservedWebhookName(name: string): boolean {
  const plain = cleanWebhookName(name).normalize('NFKC').toLowerCase();
  return RESERVED_WORDS.some((word) => plain.includes(word)) || RESERVED_EXACT.has(plain);
}

export function webhookDisplayName(name: string): string {
  const clean = cleanWebhookName(name);
  return clean === '' || isReservedWebhookName(clean) ? DEFAULT_WEBHOOK_NAME : clean;
}

/** "Капитан Хук", or the first of "Капитан Хук 2", "Капитан Хук 3", … that no webhook uses. */
export function nextWebhookName(used: readonly string[]): string {
  const taken = new Set(used.map(cleanWebhookName));
  if (!taken.has(DEFAULT_WEBHOOK_NAME)) return DEFAULT_WEBHOOK_NAME;
  for (let number = 2; ; number += 1) if (!taken.has(`${DEFAULT_WEBHOOK_NAME} ${number}`)) return `${DEFAULT_WEBHOOK_NAME} ${number}`;
}
