// The start-bitrate claim: how much video the connection may assume at the start, and who made it.
export type ClaimOwner = 'показ' | 'камера';

export interface ClaimState {
  стартОценка: { кбит: number; владелец: ClaimOwner | null };
  замерОтдачи: { бит: number; когда: number } | null;
}

const MEASURE_FRESH_MS = 6000;

export const newClaim = (): ClaimState => ({ стартОценка: { кбит: 0, владелец: null }, замерОтдачи: null });

/** Records a claim unless it is empty, taken by the share, or already below a fresh measurement. */
export function заявитьПолосу(state: ClaimState, owner: ClaimOwner, kbit: number, now: number): string {
  const measured = state.замерОтдачи && now - state.замерОтдачи.когда <= MEASURE_FRESH_MS ? state.замерОтдачи.бит : null;
  let result: string;
  if (!(kbit > 0)) result = 'ноль';
  else if (owner === 'камера' && state.стартОценка.владелец === 'показ') result = 'занято показом';
  else if (measured !== null && measured >= kbit * 1000) result = 'не ниже оценки';
  else {
    state.стартОценка = { кбит: kbit, владелец: owner };
    result = 'поставлена';
  }
  console.info(`[полоса] ${owner} — ${result}, заявка ${kbit} кбит/с, оценка ${measured ?? '?'} бит/с, в SDP ${state.стартОценка.кбит} кбит/с`);
  return result;
}

export function отозватьПоказ(state: ClaimState): void {
  if (state.стартОценка.владелец === 'показ') state.стартОценка = { кбит: 0, владелец: null };
}

export function dropCameraClaim(state: ClaimState): void {
  if (state.стартОценка.владелец === 'камера') state.стартОценка = { кбит: 0, владелец: null };
}
