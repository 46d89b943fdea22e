// Every range input carries how full it is (`--заполнено`), so that its track can paint the fill.
function fill(input: HTMLInputElement): void {
  const min = Number(input.min || 0);
  const max = Number(input.max || 100);
  const share = max > min ? ((Number(input.value) - min) / (max - min)) * 100 : 0;
  input.style.setProperty('--заполнено', `${share.toFixed(2)}%`);
}

export function installRangeFill(root: HTMLElement = document.body): () => void {
  const all = () => root.querySelectorAll<HTMLInputElement>('input[type="range"]').forEach(fill);
  const onInput = (event: Event) => {
    const target = event.target as HTMLInputElement | null;
    if (target?.type === 'range') fill(target);
  };
  all();
  root.addEventListener('input', onInput, true);
  const observer = new MutationObserver(all);
  observer.observe(root, { childList: true, subtree: true, attributes: true, attributeFilter: ['value'] });
  return () => {
    root.removeEventListener('input', onInput, true);
    observer.disconnect();
  };
}
