// Where focus goes when the thread panel closes: the thread's chip in the feed, the parent channel's
// row, or the channel's composer, the first one on screen.
function onScreen(element: Element | null): element is HTMLElement {
  if (!(element instanceof HTMLElement)) return false;
  const box = element.getBoundingClientRect();
  return box.width > 0 && box.height > 0 && box.right > 0 && box.bottom > 0 && box.left < window.innerWidth && box.top < window.innerHeight;
}

const withData = (selector: string, name: string, value: string): Element | null =>
  [...document.querySelectorAll<HTMLElement>(selector)].find((element) => element.dataset[name] === value) ?? null;

export function focusAfterThread(threadId: string, parentId: string): void {
  const targets = [
    withData('.main-column .msg-thread', 'threadId', threadId),
    withData('.channel-row', 'chId', parentId)?.querySelector('[data-nav="channel"]') ?? null,
    document.querySelector('.main-column .composer-field textarea'),
  ];
  targets.find(onScreen)?.focus();
}
