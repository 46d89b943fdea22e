// A window's card tells its styles where its body is scrolled: content above, content below, and a
// hero picture slid under the head. Recomputed at most once a frame.
export function watchScrollEdges(card: HTMLElement): () => void {
  const body = card.querySelector<HTMLElement>('.modal-body');
  if (!body) return () => undefined;
  let frame = 0;
  const mark = (name: string, on: boolean) => (on ? card.setAttribute(name, '') : card.removeAttribute(name));
  const measure = () => {
    frame = 0;
    mark('data-край-сверху', body.scrollTop > 0);
    mark('data-край-снизу', body.scrollTop + body.clientHeight < body.scrollHeight - 1);
    const hero = body.querySelector<HTMLElement>('[data-герой]');
    const head = card.querySelector<HTMLElement>('.modal-head');
    mark('data-шапка-над-содержимым', !!hero && !!head && hero.getBoundingClientRect().top < head.getBoundingClientRect().bottom);
  };
  const schedule = () => {
    if (frame === 0) frame = requestAnimationFrame(measure);
  };
  body.addEventListener('scroll', schedule, { passive: true });
  window.addEventListener('resize', schedule);
  const sizes = typeof ResizeObserver === 'function' ? new ResizeObserver(schedule) : null;
  sizes?.observe(body);
  const children = new MutationObserver(schedule);
  children.observe(body, { childList: true, subtree: true });
  measure();
  return () => {
    if (frame !== 0) cancelAnimationFrame(frame);
    body.removeEventListener('scroll', schedule);
    window.removeEventListener('resize', schedule);
    sizes?.disconnect();
    children.disconnect();
  };
}
