// The landing's feature sections rise into view once each; with less motion they simply stand there.
import { useEffect, type RefObject } from 'react';
import { prefersReducedMotion } from './reducedMotion';

export function useFeatureReveal(root: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const host = root.current;
    if (!host || typeof IntersectionObserver === 'undefined' || prefersReducedMotion()) return;
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          if (!entry.isIntersecting) continue;
          entry.target.setAttribute('data-revealed', 'true');
          observer.unobserve(entry.target);
        }
      },
      { threshold: 0.08, rootMargin: '0px 0px -4% 0px' },
    );
    for (const section of host.querySelectorAll<HTMLElement>('.lp-feature')) {
      if (section.getBoundingClientRect().top < window.innerHeight) {
        section.setAttribute('data-revealed', 'true');
      } else {
        section.setAttribute('data-revealed', 'false');
        observer.observe(section);
      }
    }
    return () => observer.disconnect();
  }, [root]);
}
