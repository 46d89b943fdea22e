// The desktop shell's spell checker: a word's verdict and suggestions, and adding a word to the
// dictionary. A shell that has no such command turns spelling off for the rest of the page's life.
import { z } from 'zod';
import { isDesktopShell, invoke } from '../../services/bridge/nativeBridge';

const replySchema = z.object({ available: z.boolean(), misspelled: z.boolean(), suggestions: z.array(z.unknown()) });
const MAX_SUGGESTIONS = 5;

export interface SpellVerdict {
  есть: boolean;
  ошибка: boolean;
  варианты: string[];
}

const none = (): SpellVerdict => ({ есть: false, ошибка: false, варианты: [] });

let switchedOff = false;

/** The browser's languages without duplicates, at most six. */
export function spellLanguages(languages: readonly string[] = navigator.languages ?? [navigator.language]): string[] {
  return [...new Set(languages.filter((language) => typeof language === 'string' && language !== ''))].slice(0, 6);
}

function noteFailure(error: unknown): void {
  if (/not found|not allowed/i.test(String((error as Error)?.message ?? error))) switchedOff = true;
}

export async function spellcheckWord(word: string): Promise<SpellVerdict> {
  if (switchedOff || !isDesktopShell()) return none();
  try {
    const parsed = replySchema.safeParse(await invoke('spellcheck_word', { word, langs: spellLanguages() }));
    if (!parsed.success) return none();
    const variants = parsed.data.suggestions.filter((text): text is string => typeof text === 'string' && text !== '').slice(0, MAX_SUGGESTIONS);
    return { есть: parsed.data.available, ошибка: parsed.data.misspelled, варианты: variants };
  } catch (error) {
    noteFailure(error);
    return none();
  }
}

export async function spellcheckAdd(word: string): Promise<boolean> {
  if (switchedOff || !isDesktopShell()) return false;
  try {
    return (await invoke('spellcheck_add', { word, langs: spellLanguages() })) === true;
  } catch (error) {
    noteFailure(error);
    return false;
  }
}

/** The checker's first answer is the slow one; asking once early makes the first menu quick. */
export function warmSpellcheck(): void {
  void spellcheckWord('проверка');
}

export function resetSpellcheckForTests(): void {
  switchedOff = false;
}
