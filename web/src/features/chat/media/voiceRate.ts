// Playback rates: voice notes keep theirs on the device, other media cycle without keeping it.
const KEY = 'quorin_voice_rate';
const VOICE_RATES = [1, 1.5, 2];
const MEDIA_RATES = [1, 1.5, 2, 0.5];

export function storedVoiceRate(): number {
  const value = Number(localStorage.getItem(KEY));
  return VOICE_RATES.includes(value) ? value : 1;
}

export function nextRate(rate: number, voice: boolean): number {
  const rates = voice ? VOICE_RATES : MEDIA_RATES;
  const next = rates[(rates.indexOf(rate) + 1) % rates.length];
  if (voice) localStorage.setItem(KEY, String(next));
  return next;
}

export const rateText = (rate: number) => `${String(rate).replace('.', ',')}×`;
