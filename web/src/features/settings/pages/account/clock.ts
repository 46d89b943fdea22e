// The wall clock, read where a page decides on cooldowns, waits and relative times.
export const clockNow = (): number => Date.now();
