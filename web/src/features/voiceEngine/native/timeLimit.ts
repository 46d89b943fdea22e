// A native command that must answer in time: a silent shell is not taken for a live one.
export function answerWithin<T>(flight: Promise<T>, ms: number, late: () => Error): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => (timer = setTimeout(() => reject(late()), ms)));
  return Promise.race([flight, limit]).finally(() => clearTimeout(timer));
}
