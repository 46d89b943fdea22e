// The rules switch and the sample rules: turning rules off keeps the list to bring back, a sample
// chip appends its rule and drops blank ones.
export const SAMPLE_RULES = ['Будьте вежливы и уважительны', 'Без спама и саморекламы', 'Без материалов 18+ вне отмеченных каналов', 'Не публикуйте чужие личные данные', 'Пишите по теме канала'] as const;

/** The list the switch turns on: the remembered one when it held any text, else one empty rule. */
export const rulesTurnedOn = (remembered: readonly string[]): string[] => (remembered.some((rule) => rule.trim() !== '') ? [...remembered] : ['']);

export const samplesLeft = (rules: readonly string[]): string[] => SAMPLE_RULES.filter((sample) => !rules.some((rule) => rule.trim() === sample));

export const withSample = (rules: readonly string[], sample: string): string[] => [...rules.filter((rule) => rule.trim() !== ''), sample];
