// What stays free whatever anyone pays: the landing's list and the agreement's money section.
export const НЕ_ПРОДАЁТСЯ_НИКОГДА: readonly string[] = [
  'Качество голоса — одинаковое у всех, всегда',
  'Качество демонстрации экрана',
  'Сколько человек в голосовом канале',
  'Длительность звонка',
  'Сколько серверов можно создать',
  'Сколько друзей можно добавить',
];

// No perk is given away for free yet; their descriptions would follow the fixed entries.
export const PERMANENTLY_FREE_FEATURES: readonly string[] = [...НЕ_ПРОДАЁТСЯ_НИКОГДА];
