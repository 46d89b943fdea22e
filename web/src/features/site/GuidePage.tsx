// One guide page drawn from its record.
import { ArrowRight } from '@phosphor-icons/react';
import { useRef } from 'react';
import { ClosingCall } from './ClosingCall';
import { DownloadActions } from './DownloadActions';
import { useFloatMotion } from './floatMotion';
import { FreeForeverList } from './FreeForeverList';
import { GuideBlock } from './GuideBlocks';
import { guideDate, type GuideRecord } from './guideRecord';
import { RELATED_DESCRIPTIONS, relatedLinks } from './guideRelated';
import { Lines } from './Lines';
import { ProductScene } from './ProductScene';
import { PublicFooter } from './PublicFooter';
import { PublicHeader } from './PublicHeader';
import { publicTypeset } from './publicText';
import { Questions } from './Questions';
import { RichText } from './RichText';
import { isTopicPath, shortNameOf } from './siteLinks';

function Breadcrumb({ guide }: { guide: GuideRecord }) {
  const crumb = guide.crumb;
  if (!crumb) return null;
  return (
    <nav className="gd-crumbs" aria-label="Вы здесь">
      <ol>
        <li>
          <a href="/">QUORIN</a>
        </li>
        {isTopicPath(crumb.parent) ? (
          <li>
            <a href={crumb.parent}>{shortNameOf(crumb.parent)}</a>
          </li>
        ) : null}
        <li aria-current="page">{crumb.name}</li>
      </ol>
    </nav>
  );
}

export function GuidePage({ guide }: { guide: GuideRecord }) {
  const root = useRef<HTMLElement>(null);
  useFloatMotion(root);
  const date = guideDate(guide);
  const related = relatedLinks(guide);
  const panel = guide.panel;
  return (
    <main className="lp gd" ref={root} data-public-mode="guide" data-public-page={guide.path}>
      <a className="lp-skip" href="#gd-main">
        К содержимому
      </a>
      <PublicHeader />
      <article>
        <header className="gd-hero" aria-labelledby="gd-title">
          <Breadcrumb guide={guide} />
          <h1 id="gd-title" className="lp-display">
            <Lines lines={guide.h1} />
          </h1>
          <p className="lp-lead">
            <RichText text={guide.lede} />
          </p>
          <p className="gd-updated">
            Обновлено <time dateTime={date.iso}>{date.text}</time>
          </p>
          <DownloadActions />
        </header>
        <section
          className={['lp-feature', panel.tone, panel.reverse ? 'lp-feature-reverse' : '', 'gd-panel', `gd-panel-${panel.art}`].filter(Boolean).join(' ')}
          aria-labelledby="gd-panel-title"
          data-revealed="true"
        >
          <div className="lp-feature-text">
            <h2 id="gd-panel-title" className="lp-display">
              <Lines lines={panel.title} />
            </h2>
            <p>
              <RichText text={panel.text} />
            </p>
          </div>
          <div className="lp-feature-art">{panel.art === 'free' ? <FreeForeverList /> : <ProductScene scene={panel.art} />}</div>
        </section>
        <div id="gd-main" className="gd-body">
          <nav className="gd-toc" aria-label="На этой странице">
            <h2>На этой странице</h2>
            <ul>
              {guide.sections.map((section) => (
                <li key={section.id}>
                  <a href={`#${section.id}`}>{publicTypeset(section.title)}</a>
                </li>
              ))}
              <li>
                <a href="#gd-faq">Частые вопросы</a>
              </li>
            </ul>
          </nav>
          <div className="gd-sections">
            {guide.sections.map((section) => (
              <section key={section.id} id={section.id} aria-labelledby={`${section.id}-title`}>
                <h2 id={`${section.id}-title`}>{publicTypeset(section.title)}</h2>
                {section.blocks.map((block, index) => (
                  <GuideBlock key={index} block={block} />
                ))}
              </section>
            ))}
            <section id="gd-faq" className="gd-faq" aria-labelledby="gd-faq-title">
              <h2 id="gd-faq-title">Частые вопросы</h2>
              <Questions items={guide.faq} />
            </section>
          </div>
        </div>
        <section className="gd-related" aria-labelledby="gd-related-title">
          <h2 id="gd-related-title">Читайте также</h2>
          <ul className="gd-links" data-count={related.length}>
            {related.map((link) => (
              <li key={link.path}>
                <a href={link.path}>
                  <b>{publicTypeset(link.short)}</b>
                  <span>{publicTypeset(RELATED_DESCRIPTIONS[link.path])}</span>
                  <ArrowRight aria-hidden="true" />
                </a>
              </li>
            ))}
          </ul>
        </section>
      </article>
      <ClosingCall id="gd-close-title" title={['СВОИ — НА СВЯЗИ.', 'ЗАХОДИТЕ.']} text="В браузере или в приложении для Windows — бесплатно." />
      <PublicFooter />
    </main>
  );
}
