// A jump pill's watch over its list: the pill's sides are worked out again at most once a frame while
// the rows, their marks, the list's size or scroll, or the window events named change.
export function watchScrolledList(element: HTMLElement, marks: readonly string[], recompute: () => void, windowEvents: readonly string[] = []): () => void {
  let frame = 0;
  const schedule = () => {
    if (frame !== 0) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      recompute();
    });
  };
  const mutations = new MutationObserver(schedule);
  mutations.observe(element, { subtree: true, childList: true, attributes: true, attributeFilter: [...marks] });
  const resize = new ResizeObserver(schedule);
  resize.observe(element);
  element.addEventListener('scroll', schedule, { passive: true });
  for (const event of windowEvents) window.addEventListener(event, schedule);
  schedule();
  return () => {
    mutations.disconnect();
    resize.disconnect();
    element.removeEventListener('scroll', schedule);
    for (const event of windowEvents) window.removeEventListener(event, schedule);
    if (frame !== 0) cancelAnimationFrame(frame);
  };
}
