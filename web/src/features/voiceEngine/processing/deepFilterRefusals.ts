// What the user is told when DeepFilterNet is not available, and when the system is too loaded
// for the suppressor; each refusal is told once until the state changes.

export const OVERLOAD_TEXT =
  'Системе тяжело, и звук может трещать. Шумодав продолжает работать — если треск мешает, выберите шумодав полегче или выключите его.';

export interface RefusalInput {
  reason: string;
  что?: string;
  дальше?: string;
  отМикрофона?: boolean;
  rnnoiseInstalled: boolean;
}

/** "DeepFilterNet {что}{ на этом микрофоне}: {reason}." and, for a general refusal, what follows. */
export function refusalText({ reason, что = 'не запустился', дальше, отМикрофона = false, rnnoiseInstalled }: RefusalInput): string {
  const head = `DeepFilterNet ${что}${отМикрофона ? ' на этом микрофоне' : ''}: ${reason}.`;
  if (отМикрофона) return head;
  return `${head} ${дальше ?? (rnnoiseInstalled ? 'Работает RNNoise.' : 'Переходим на RNNoise.')}`;
}

export type AssetRefusal = { где: 'загрузка' | 'запуск'; причина: string };

/** A refusal of the files while RNNoise runs: told once per state. */
export function assetRefusalText(refusal: AssetRefusal): string {
  return refusal.где === 'загрузка'
    ? `DeepFilterNet не скачался: ${refusal.причина}. Пока работает RNNoise.`
    : `DeepFilterNet не запустился: ${refusal.причина}. Пока работает RNNoise.`;
}

/** Tells each distinct refusal once; a state of loading forgets what was told. */
export class RefusalTeller {
  private told: string | null = null;

  constructor(private readonly tell: (text: string) => void) {}

  refused(text: string): void {
    if (this.told === text) return;
    this.told = text;
    this.tell(text);
  }

  /** A refusal of the files: told only when nothing was told since the last forget. */
  refusedOnce(text: string): void {
    if (this.told === null) this.refused(text);
  }

  forget(): void {
    this.told = null;
  }
}
