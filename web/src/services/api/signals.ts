// Joins the caller's abort signal with one of our own. Chromium 102 has no AbortSignal.any.
export function сложитьСигналы(first: AbortSignal | null | undefined, second: AbortSignal): AbortSignal {
  if (!first) return second;
  const any = (AbortSignal as unknown as { any?: (signals: AbortSignal[]) => AbortSignal }).any;
  if (typeof any === 'function') return any.call(AbortSignal, [first, second]);
  const controller = new AbortController();
  if (first.aborted) {
    controller.abort(first.reason);
    return controller.signal;
  }
  if (second.aborted) {
    controller.abort(second.reason);
    return controller.signal;
  }
  const onFirst = () => controller.abort(first.reason);
  const onSecond = () => controller.abort(second.reason);
  first.addEventListener('abort', onFirst, { once: true });
  second.addEventListener('abort', onSecond, { once: true });
  controller.signal.addEventListener('abort', () => {
    first.removeEventListener('abort', onFirst);
    second.removeEventListener('abort', onSecond);
  }, { once: true });
  return controller.signal;
}
