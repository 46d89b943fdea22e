// The one-line verdict on the worst received picture: not coming, the network, this computer, or
// unknown; with a signature that tells whether the read-out changed.
export type VerdictKind = 'молчим' | 'не-идёт' | 'сеть' | 'машина' | 'не-знаю';

export interface PictureRates {
  /** The participant's name or identity, null when unknown. */
  who: string | null;
  screen: boolean;
  /** Frozen seconds per second. */
  freeze: number;
  /** Lost share of packets, null when unknown. */
  loss: number | null;
  /** Milliseconds of decoding per frame, null when unknown. */
  decodeMs: number | null;
  /** Frames arriving per second, null when unknown. */
  fps: number | null;
}

export interface Verdict {
  вид: VerdictKind;
  слова: string;
}

const RANK: Record<VerdictKind, number> = { 'сеть': 4, 'машина': 3, 'не-знаю': 2, 'не-идёт': 1, 'молчим': 0 };
const decimal = (value: number) => value.toFixed(1).replace('.', ',');
const named = (who: string | null, text: string) => (who ? `${who}: ${text}` : text.charAt(0).toUpperCase() + text.slice(1));

export function pictureJudgement(rates: PictureRates): Verdict {
  const { who, freeze, loss, decodeMs, fps } = rates;
  if (freeze <= 0.03) return { вид: 'молчим', слова: '' };
  const n = Math.min(100, Math.round(freeze * 100));
  if ((fps ?? 0) < 1 && (loss === null || loss <= 0.01)) {
    return { вид: 'не-идёт', слова: named(who, 'картинка не приходит: кадров нет. Либо она не меняется (показ на паузе), либо отправка прервалась — ваша сеть и машина тут не при чём.') };
  }
  if (loss !== null && loss > 0.01) return { вид: 'сеть', слова: named(who, `картинка замирает (${n} % времени): до вас не доезжает ${decimal(loss * 100)} % пакетов — это сеть.`) };
  const budget = 1000 / (fps && fps > 0 ? fps : 30);
  if (decodeMs !== null && decodeMs > budget / 2) {
    const fine = loss !== null ? ', а сеть в порядке' : '';
    return { вид: 'машина', слова: named(who, `картинка замирает (${n} % времени)${fine}: раскодирование кадра занимает ${Math.round(decodeMs)} мс из ${Math.round(budget)} доступных. Не хватает мощности — помогут закрытые вкладки и игры.`) };
  }
  if (rates.screen && loss !== null) {
    return { вид: 'не-идёт', слова: named(who, `показ экрана обновляется рывками (${n} % времени без новых кадров), потерь нет. Обычно на экране просто мало что меняется; если там идёт видео — прерывается отправка у показывающего. Ваша сеть и машина тут ни при чём.`) };
  }
  const tail = loss === null ? 'Потери измерить не удалось, нехватки мощности не видно — причина не определилась.' : 'Ни потерь, ни нехватки мощности не видно — причина не определилась.';
  return { вид: 'не-знаю', слова: named(who, `картинка замирает (${n} % времени). `) + tail };
}

/** The worst of the streams' verdicts: highest rank, then the larger freeze share. */
export function worstPicture(all: readonly PictureRates[]): { verdict: Verdict; rates: PictureRates } | null {
  let worst: { verdict: Verdict; rates: PictureRates } | null = null;
  for (const rates of all) {
    const verdict = pictureJudgement(rates);
    if (!worst || RANK[verdict.вид] > RANK[worst.verdict.вид] || (RANK[verdict.вид] === RANK[worst.verdict.вид] && rates.freeze > worst.rates.freeze)) worst = { verdict, rates };
  }
  return worst;
}

const rounded = (value: number | null, step: number) => (value === null ? '?' : String(Math.round(value / step) * step));

/** Decides whether the store's read-out changes. */
export function pictureCaption(worst: { verdict: Verdict; rates: PictureRates } | null): string {
  if (!worst) return 'молчим:показаний-нет';
  const { verdict, rates } = worst;
  if (verdict.вид === 'молчим') return 'молчим';
  const parts = [verdict.вид, rounded(rates.freeze * 100, 5), rounded(rates.loss === null ? null : rates.loss * 100, 1), rounded(rates.decodeMs, 5), rounded(rates.fps, 5)];
  return parts.join(':') + (rates.screen ? ':экран' : '');
}
