// The user's appearance settings on the root element: theme, chat density and font, scale,
// saturation and the accessibility switches, each validated with its default.
export const THEMES = ['amber', 'ash', 'light', 'onyx', 'system'] as const;
export type Theme = (typeof THEMES)[number];
const THEME_KEY = 'quoval_тема';

export const DENSITIES = {
  compact: { label: 'Компактно', gap: 1, group: 8, line: 1.34 },
  cozy: { label: 'Обычно', gap: 2, group: 14, line: 1.42 },
  roomy: { label: 'Просторно', gap: 4, group: 22, line: 1.55 },
} as const;

const intIn = (value: unknown, min: number, max: number, fallback: number): number => {
  if (typeof value !== 'number' || !Number.isFinite(value)) return fallback;
  const rounded = Math.round(value);
  return rounded >= min && rounded <= max ? rounded : fallback;
};
const bool = (value: unknown, fallback: boolean): boolean => (typeof value === 'boolean' ? value : fallback);

export function chatStyle(settings: Record<string, unknown>): { font: number; gap: number; line: number; groupGap: number } {
  const density = DENSITIES[(settings.chatDensity as keyof typeof DENSITIES) in DENSITIES ? (settings.chatDensity as keyof typeof DENSITIES) : 'cozy'];
  return { font: intIn(settings.chatFontPx, 12, 24, 15), gap: density.gap, line: density.line, groupGap: density.group + intIn(settings.groupGapPx, 0, 24, 0) };
}

function storedTheme(): Theme | null {
  try {
    const value = localStorage.getItem(THEME_KEY);
    return (THEMES as readonly string[]).includes(value ?? '') ? (value as Theme) : null;
  } catch {
    return null;
  }
}

let suspensions = 0;
let systemQuery: MediaQueryList | null = null;
const onSystemChange = () => applyTheme();

/** Shows the theme (the given one is also stored); `system` follows the operating system. */
export function applyTheme(given?: Theme): void {
  if (given !== undefined) {
    try {
      localStorage.setItem(THEME_KEY, given);
    } catch {
      // The theme still applies to this page.
    }
  }
  if (suspensions > 0) return;
  const theme = given ?? storedTheme() ?? 'ash';
  const root = document.documentElement;
  if (theme === 'system') {
    if (!systemQuery && typeof window.matchMedia === 'function') {
      systemQuery = window.matchMedia('(prefers-color-scheme: light)');
      systemQuery.addEventListener('change', onSystemChange);
    }
  } else if (systemQuery) {
    systemQuery.removeEventListener('change', onSystemChange);
    systemQuery = null;
  }
  const shown = theme === 'system' ? (systemQuery?.matches ? 'light' : 'amber') : theme;
  if (shown === 'amber') root.removeAttribute('data-тема');
  else root.setAttribute('data-тема', shown);
  const colour = getComputedStyle(root).getPropertyValue('--graphite-1000').trim();
  if (colour) document.querySelector('meta[name="theme-color"]')?.setAttribute('content', colour);
  document.querySelector('meta[name="color-scheme"]')?.setAttribute('content', shown === 'light' ? 'light' : 'dark');
}

/** While held, no theme shows; releasing the last hold shows the stored one again. */
export function suspendTheme(): () => void {
  suspensions += 1;
  document.documentElement.removeAttribute('data-тема');
  let released = false;
  return () => {
    if (released) return;
    released = true;
    suspensions -= 1;
    if (suspensions === 0) applyTheme();
  };
}

const FLAGS: readonly [key: string, attribute: string, fallback: boolean][] = [
  ['underlineLinks', 'data-подчёркивать', false],
  ['reducedMotion', 'data-меньше-движения', false],
  ['toggleLabels', 'data-знаки-переключателей', false],
  ['highContrast', 'data-высокий-контраст', false],
  ['screenReaderMode', 'data-диктор', false],
];

export function applyAppearance(settings: Record<string, unknown>, overrides: Record<string, unknown> = {}, root: HTMLElement = document.documentElement): void {
  const all = { ...settings, ...overrides };
  const theme = (THEMES as readonly unknown[]).includes(all.theme) ? (all.theme as Theme) : undefined;
  applyTheme(theme);
  const chat = chatStyle(all);
  root.style.setProperty('--chat-font', `${chat.font}px`);
  root.style.setProperty('--chat-gap', `${chat.gap}px`);
  root.style.setProperty('--chat-line', String(chat.line));
  root.style.setProperty('--chat-group-gap', `${chat.groupGap}px`);
  const scale = intIn(all.uiScale, 50, 200, 100);
  if (scale === 100) {
    root.style.removeProperty('zoom');
    root.style.removeProperty('--масштаб');
  } else {
    root.style.setProperty('zoom', String(scale / 100));
    root.style.setProperty('--масштаб', String(scale / 100));
  }
  const saturation = intIn(all.saturation, 0, 100, 100);
  if (saturation === 100) {
    root.style.removeProperty('filter');
    root.style.removeProperty('--обратная-насыщенность');
  } else {
    root.style.setProperty('filter', `saturate(${saturation}%)`);
    root.style.setProperty('--обратная-насыщенность', `saturate(${Math.round(10000 / Math.max(saturation, 1))}%)`);
  }
  const set = (attribute: string, on: boolean) => (on ? root.setAttribute(attribute, '1') : root.removeAttribute(attribute));
  set('data-картинки-в-цвете', saturation < 100 && !bool(all.saturateUserColors, true));
  for (const [key, attribute, fallback] of FLAGS) set(attribute, bool(all[key], fallback));
  set('data-без-украшений', !bool(all.nameDecorations, true));
  if (all.roleColors === 'dots' || all.roleColors === 'off') root.setAttribute('data-цвета-ролей', all.roleColors);
  else root.removeAttribute('data-цвета-ролей');
}

const oneOf = <V extends string>(value: unknown, values: readonly V[], fallback: V): V => (values.includes(value as V) ? (value as V) : fallback);
const stepped = (value: unknown, min: number, max: number, step: number, fallback: number): number => {
  const whole = intIn(value, min, max, fallback);
  return (whole - min) % step === 0 ? whole : fallback;
};

/** The look fields of the settings as the pages show them: a stored value that does not fit is its default. */
export function lookSettings(settings: Record<string, unknown>) {
  return {
    theme: oneOf(settings.theme, THEMES, 'ash'),
    chatFontPx: intIn(settings.chatFontPx, 12, 24, 15),
    chatDensity: oneOf(settings.chatDensity, ['compact', 'cozy', 'roomy'] as const, 'cozy'),
    underlineLinks: bool(settings.underlineLinks, false),
    toggleLabels: bool(settings.toggleLabels, false),
    nameDecorations: bool(settings.nameDecorations, true),
    uiScale: stepped(settings.uiScale, 50, 200, 5, 100),
    groupGapPx: intIn(settings.groupGapPx, 0, 24, 0),
    saturation: stepped(settings.saturation, 0, 100, 5, 100),
    saturateUserColors: bool(settings.saturateUserColors, true),
    highContrast: bool(settings.highContrast, false),
    roleColors: oneOf(settings.roleColors, ['names', 'dots', 'off'] as const, 'names'),
    reducedMotion: bool(settings.reducedMotion, false),
    announceEvents: bool(settings.announceEvents, false),
    screenReaderMode: bool(settings.screenReaderMode, false),
    perksPanel: bool(settings.perksPanel, true),
    perksMotion: oneOf(settings.perksMotion, ['наведение', 'никогда'] as const, 'наведение'),
    perksProfileFx: bool(settings.perksProfileFx, true),
    perksOthers: bool(settings.perksOthers, true),
  };
}

/** How the user's own and other people's cosmetics show on this screen (name decorations go with the look). */
export function applyCosmetics(settings: Record<string, unknown>, root: HTMLElement = document.documentElement): void {
  const look = lookSettings(settings);
  const set = (attribute: string, on: boolean) => (on ? root.setAttribute(attribute, '1') : root.removeAttribute(attribute));
  set('data-покой-оформления', look.perksMotion === 'никогда');
  set('data-no-panel-perks', !look.perksPanel);
  set('data-no-profile-effect', !look.perksProfileFx);
  set('data-без-чужого-оформления', !look.perksOthers);
}
