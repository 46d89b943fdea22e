// Frame times of a scroller moved a step per frame from top to bottom, and the rows (`slot`) in the
// page along the way; done once the end holds still for 60 frames, or after five minutes.
export const percentile = (sorted, share) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];

export function scrollFrames(page, scrollerSelector, slotSelector, step) {
  return page.evaluate(
    ({ scrollerSelector, slotSelector, step }) =>
      new Promise((done) => {
        const scroller = document.querySelector(scrollerSelector);
        const deltas = [];
        const rendered = [];
        let last = performance.now();
        const startedAt = last;
        let still = 0;
        const tick = (now) => {
          deltas.push(now - last);
          last = now;
          rendered.push(scroller.querySelectorAll(slotSelector).length);
          const before = scroller.scrollTop;
          scroller.scrollTop = before + step;
          still = scroller.scrollTop === before ? still + 1 : 0;
          if (still > 60 || now - startedAt > 300_000) return done({ deltas, rendered, ms: now - startedAt, height: scroller.scrollHeight });
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      }),
    { scrollerSelector, slotSelector, step },
  );
}

/** Median, 95th percentile and worst of the frames after the first. */
export function frameFigures(frames) {
  const sorted = [...frames.deltas.slice(1)].sort((a, b) => a - b);
  return { count: sorted.length, median: percentile(sorted, 0.5), p95: percentile(sorted, 0.95), worst: sorted.at(-1) };
}
