// The prices page belongs to the paid features; until they are built it says so plainly.
import { FreeForeverList } from './FreeForeverList';
import { PublicFooter } from './PublicFooter';
import { PublicHeader } from './PublicHeader';
import { publicTypeset } from './publicText';

export function PricesPage() {
  return (
    <main className="lp prices" data-public-mode="pricing">
      <PublicHeader pricing />
      <section className="gd-hero" aria-labelledby="pr-title">
        <h1 id="pr-title" className="lp-display">
          Цены
        </h1>
        <p className="lp-lead">{publicTypeset('Черновик страницы: перечень платных возможностей готовится. Что не продаётся никогда:')}</p>
        <FreeForeverList />
      </section>
      <PublicFooter />
    </main>
  );
}
