// The glint that runs over hologram-styled role names now and then, while someone can see it.
import { inBackground, onBackgroundChange } from '../kit/pageBackground';

const EVERY_MS = 6000;
const LASTS_MS = 1700;

function reducedMotion(): boolean {
  if (document.documentElement.getAttribute('data-меньше-движения') === '1') return true;
  try {
    return window.matchMedia?.('(prefers-reduced-motion: reduce)').matches === true;
  } catch {
    return false;
  }
}

function glint(): void {
  if (reducedMotion() || !document.querySelector('.role-styled[data-стиль="голограмма"]')) return;
  const root = document.documentElement;
  root.setAttribute('data-блик', '1');
  setTimeout(() => root.removeAttribute('data-блик'), LASTS_MS);
}

export function startHologramGlint(): void {
  let interval: ReturnType<typeof setInterval> | null = null;
  const follow = (background: boolean) => {
    if (background && interval !== null) {
      clearInterval(interval);
      interval = null;
    } else if (!background && interval === null) {
      interval = setInterval(glint, EVERY_MS);
    }
  };
  onBackgroundChange(follow);
  follow(inBackground());
}
