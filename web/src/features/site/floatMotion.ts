// The floats drift with the scroll where the style sheet cannot do it itself: one update a frame,
// only for floats near the viewport, never when less motion is asked for.
import { useEffect, type RefObject } from 'react';
import { prefersReducedMotion } from './reducedMotion';

interface FloatGeometry {
  element: HTMLElement;
  depth: number;
  spin: number;
  top: number;
  height: number;
  inHero: boolean;
  near: boolean;
}

const clamp01 = (x: number) => Math.min(1, Math.max(0, x));

/** The transform of one float for a scroll position. */
export function floatTransform(float: Pick<FloatGeometry, 'depth' | 'spin' | 'top' | 'height' | 'inHero'>, scrollY: number, viewport: number): string {
  let shift: number;
  let turn: number;
  let scale: number;
  if (float.inHero) {
    const o = clamp01(scrollY / viewport);
    shift = -float.depth * 0.45 * viewport * o;
    turn = float.spin * 2.2 * o;
    scale = 1 + float.depth * 0.12 * o;
  } else {
    const o = clamp01((scrollY + viewport - float.top) / (viewport + float.height));
    shift = float.depth * 0.24 * viewport * (1 - 2 * o);
    turn = float.spin * 1.4 * (2 * o - 1);
    scale = 0.92 + 0.14 * o;
  }
  return `translate3d(0, ${shift.toFixed(1)}px, 0) rotate(${turn.toFixed(2)}deg) scale(${scale.toFixed(3)})`;
}

function scrollDrivenSupported(): boolean {
  return typeof CSS !== 'undefined' && typeof CSS.supports === 'function' && CSS.supports('animation-timeline: view()');
}

export function useFloatMotion(root: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const host = root.current;
    if (!host || typeof IntersectionObserver === 'undefined' || scrollDrivenSupported() || prefersReducedMotion()) return;
    const floats: FloatGeometry[] = [...host.querySelectorAll<HTMLElement>('.lp-float')].map((element) => {
      const style = getComputedStyle(element);
      return { element, depth: Number(style.getPropertyValue('--depth')) || 0, spin: Number(style.getPropertyValue('--spin')) || 0, top: 0, height: 0, inHero: element.closest('.lp-hero, .dl-hero') !== null, near: false };
    });
    const measure = () => {
      for (const float of floats) {
        const box = float.element.getBoundingClientRect();
        float.top = box.top + window.scrollY;
        float.height = box.height;
      }
    };
    let frame = 0;
    const update = () => {
      frame = 0;
      for (const float of floats) if (float.near) float.element.style.transform = floatTransform(float, window.scrollY, window.innerHeight);
    };
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(update);
    };
    const onResize = () => {
      measure();
      schedule();
    };
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const float = floats.find((candidate) => candidate.element === entry.target);
          if (float) float.near = entry.isIntersecting;
        }
        schedule();
      },
      { rootMargin: '25% 0px 25% 0px' },
    );
    measure();
    for (const float of floats) observer.observe(float.element);
    window.addEventListener('scroll', schedule, { passive: true });
    window.addEventListener('resize', onResize);
    return () => {
      observer.disconnect();
      window.removeEventListener('scroll', schedule);
      window.removeEventListener('resize', onResize);
      if (frame) cancelAnimationFrame(frame);
      for (const float of floats) float.element.style.transform = '';
    };
  }, [root]);
}
