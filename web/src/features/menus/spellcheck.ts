// The desktop shell's spell checker: a word's verdict and suggestions, and adding a word to the
// dictionary. A shell that has no such command turns spelling off for the rest of the page's life.
import { z } from 'zod';
import { isDesktopShell, invoke } from '../../services/bridge/nativeBridge';

const verdictSchema = z.object({ available: z.boolean(), misspelled: z.boolean(), suggestions: z.array(z.string().max(64)).max(32) });
export type SpellVerdict = z.infer<typeof verdictSchema>;
const NONE: SpellVerdict = { available: false, misspelled: false, suggestions: [] };

let switchedOff = false;

/** The browser's languages without duplicates, at most six. */
export function spellLanguages(languages: readonly string[] = navigator.languages ?? [navigator.language]): string[] {
  return [...new Set(languages.filter(Boolean))].slice(0, 6);
}

function noteFailure(error: unknown): void {
  if (/not found|not allowed/i.test(String((error as Error)?.message ?? error))) switchedOff = true;
}

export async function checkWord(word: string): Promise<SpellVerdict> {
  if (switchedOff || !isDesktopShell()) return NONE;
  try {
    const parsed = verdictSchema.safeParse(await invoke('spellcheck_word', { word, langs: spellLanguages() }));
    return parsed.success ? parsed.data : NONE;
  } catch (error) {
    noteFailure(error);
    return NONE;
  }
}

export async function addWord(word: string): Promise<boolean> {
  if (switchedOff || !isDesktopShell()) return false;
  try {
    return (await invoke('spellcheck_add', { word, langs: spellLanguages() })) === true;
  } catch (error) {
    noteFailure(error);
    return false;
  }
}

export function resetSpellcheckForTests(): void {
  switchedOff = false;
}
