// The bar over every public page: the brand, the main navigation and the way into the service.
import { useEffect, useState } from 'react';
import { BrandMark } from '../../kit/BrandMark';

const SCROLLED_PX = 24;

function useWindowHash(): string {
  const [hash, setHash] = useState(() => (typeof location === 'undefined' ? '' : location.hash));
  useEffect(() => {
    const follow = () => setHash(location.hash);
    follow();
    window.addEventListener('hashchange', follow);
    return () => window.removeEventListener('hashchange', follow);
  }, []);
  return hash;
}

function useScrolled(): boolean {
  const [scrolled, setScrolled] = useState(false);
  useEffect(() => {
    const update = () => setScrolled(window.scrollY > SCROLLED_PX);
    update();
    window.addEventListener('scroll', update, { passive: true });
    return () => window.removeEventListener('scroll', update);
  }, []);
  return scrolled;
}

export function PublicHeader({ download = false, pricing = false }: { download?: boolean; pricing?: boolean }) {
  const hash = useWindowHash();
  const scrolled = useScrolled();
  const anchored = (anchor: string) => (!download && !pricing && hash === anchor ? 'location' : undefined);
  return (
    <header className="lp-top" data-scrolled={scrolled ? 'true' : 'false'}>
      <a className="lp-brand" href="/#lp-title" aria-label="QUORIN — главная">
        <BrandMark size={28} />
        <span>QUORIN</span>
      </a>
      <nav className="lp-nav" aria-label="Основная навигация">
        <a href="/download" aria-current={download ? 'page' : undefined}>
          Скачать
        </a>
        <a href="/#lp-voice" aria-current={anchored('#lp-voice')}>
          Общение
        </a>
        <a href="/#lp-screen" aria-current={anchored('#lp-screen')}>
          Демонстрация
        </a>
        <a href="/pricing" aria-current={pricing ? 'page' : undefined}>
          Цены
        </a>
      </nav>
      <a className="lp-button lp-button-amber lp-top-open" href="/login">
        Открыть QUORIN
      </a>
    </header>
  );
}
