// A legal document in a reading layout: contents that follow the reader, a progress bar, print,
// and a phone bar with the contents as a drop-down.
import { Printer } from '@phosphor-icons/react';
import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import type { LegalKind } from '../../services/router/publicPaths';
import { LEGAL_LINKS, LEGAL_VERSION_DATE, legalDocument } from './legalDocuments';
import { currentSection, readingLine, readingProgress } from './legalReading';
import { PublicHeader } from './PublicHeader';
import { publicTypeset } from './publicText';
import { prefersReducedMotion } from './reducedMotion';
import { RichText } from './RichText';
import { ПРОДАВЕЦ } from './seller';

const SIDE_LINKS = [...LEGAL_LINKS.map((link) => ({ path: link.path, short: link.short, kind: link.kind as LegalKind | null })), { path: '/pricing', short: 'Цены', kind: null }];

function onEveryFrame(callback: () => void): () => void {
  let frame = 0;
  return () => {
    if (!frame)
      frame = requestAnimationFrame(() => {
        frame = 0;
        callback();
      });
  };
}

function useReading(ids: readonly string[]) {
  const [progress, setProgress] = useState(0);
  const [current, setCurrent] = useState(ids[0]);
  const chosen = useRef<string | null>(null);
  useEffect(() => {
    const measure = () => {
      const root = document.documentElement;
      setProgress(readingProgress(window.scrollY, root.scrollHeight, window.innerHeight));
      if (chosen.current) return;
      const sections = ids.map((id) => document.getElementById(id)).filter((element) => element !== null);
      if (sections.length === 0) return;
      const margin = parseFloat(getComputedStyle(sections[0]).scrollMarginTop);
      const header = document.querySelector('.lp-top')?.getBoundingClientRect().height ?? 0;
      const bar = document.querySelector<HTMLElement>('.legal-phonebar');
      const barHeight = bar && getComputedStyle(bar).position === 'sticky' ? bar.getBoundingClientRect().height : 0;
      const offset = Number.isFinite(margin) && margin > 0 ? margin + 1 : header + barHeight + 8;
      const line = readingLine({ offset, documentHeight: root.scrollHeight, viewportHeight: window.innerHeight, scrollY: window.scrollY });
      setCurrent(ids[currentSection(sections.map((element) => element.getBoundingClientRect().top), line)]);
    };
    const schedule = onEveryFrame(measure);
    const release = () => {
      chosen.current = null;
    };
    measure();
    window.addEventListener('scroll', schedule, { passive: true });
    window.addEventListener('resize', schedule);
    window.addEventListener('wheel', release, { passive: true });
    window.addEventListener('touchstart', release, { passive: true });
    window.addEventListener('keydown', release);
    return () => {
      window.removeEventListener('scroll', schedule);
      window.removeEventListener('resize', schedule);
      window.removeEventListener('wheel', release);
      window.removeEventListener('touchstart', release);
      window.removeEventListener('keydown', release);
    };
  }, [ids]);
  const choose = useCallback((id: string) => {
    chosen.current = id;
    setCurrent(id);
  }, []);
  return { progress, current, choose };
}

export function LegalPage({ kind }: { kind: LegalKind }) {
  const record = useMemo(() => legalDocument(kind), [kind]);
  const ids = useMemo(() => record.разделы.map((section) => section.id), [record]);
  const { progress, current, choose } = useReading(ids);
  const [dropOpen, setDropOpen] = useState(false);
  const dropButton = useRef<HTMLButtonElement>(null);
  const frames = useRef<number[]>([]);
  const inShell = isDesktopShell();
  const others = LEGAL_LINKS.filter((link) => link.kind !== kind);

  useEffect(() => () => frames.current.forEach((frame) => cancelAnimationFrame(frame)), []);

  const jump = (event: MouseEvent<HTMLAnchorElement>, id: string) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
    if (event.currentTarget.target && event.currentTarget.target !== '_self') return;
    event.preventDefault();
    history.replaceState(history.state, '', `#${id}`);
    choose(id);
    const wasOpen = dropOpen;
    setDropOpen(false);
    frames.current.forEach((frame) => cancelAnimationFrame(frame));
    frames.current = [];
    const go = () => {
      const target = document.getElementById(id);
      target?.focus({ preventScroll: true });
      target?.scrollIntoView({ behavior: prefersReducedMotion() ? 'instant' : 'smooth', block: 'start' });
    };
    if (!wasOpen) return go();
    frames.current.push(requestAnimationFrame(() => frames.current.push(requestAnimationFrame(go))));
  };

  const contents = (
    <ol className="legal-contents">
      {record.разделы.map((section, index) => (
        <li key={section.id}>
          <a href={`#${section.id}`} data-here={current === section.id ? 'true' : undefined} aria-current={current === section.id ? 'location' : undefined} onClick={(event) => jump(event, section.id)}>
            <span className="legal-number">{index + 1}</span>
            {publicTypeset(section.title)}
          </a>
        </li>
      ))}
    </ol>
  );

  return (
    <main className="lp legal-page" data-public-mode="legal" data-public-page={kind}>
      <div className="legal-progress" aria-hidden="true" style={{ transform: `scaleX(${progress})` }} />
      <PublicHeader />
      <div className="legal-layout">
        <aside className="legal-side" aria-label="Юридические документы">
          <nav>
            <ul className="legal-docs">
              {SIDE_LINKS.map((link) => (
                <li key={link.path}>
                  <a href={link.path} aria-current={link.kind === kind ? 'page' : undefined}>
                    {link.short}
                  </a>
                </li>
              ))}
            </ul>
          </nav>
          <nav aria-label="Разделы">
            <h2>Разделы</h2>
            {contents}
          </nav>
          <a className="legal-mail" href={`mailto:${ПРОДАВЕЦ.почта}`}>
            Написать нам
          </a>
        </aside>
        <div
          className="legal-phonebar"
          onKeyDown={(event) => {
            if (event.key === 'Escape' && dropOpen) {
              setDropOpen(false);
              dropButton.current?.focus();
            }
          }}
        >
          <nav aria-label="Документы">
            {SIDE_LINKS.map((link) => (
              <a key={link.path} href={link.path} aria-current={link.kind === kind ? 'page' : undefined}>
                {link.short}
              </a>
            ))}
          </nav>
          <button ref={dropButton} type="button" aria-expanded={dropOpen} aria-controls="legal-drop" onClick={() => setDropOpen((open) => !open)}>
            Разделы
          </button>
          <div id="legal-drop" className="legal-drop" hidden={!dropOpen}>
            {contents}
          </div>
        </div>
        <article className="legal-document">
          <div className="legal-tools">
            <button type="button" onClick={() => window.print()}>
              <Printer aria-hidden="true" size={18} />
              Печать
            </button>
            <a href="/">{inShell ? 'В приложение' : 'На главную'}</a>
          </div>
          <h1 className="lp-display lp-display-small">{publicTypeset(record.title)}</h1>
          <p className="lp-lead">{publicTypeset(record.lead)}</p>
          <p className="legal-updated">
            Обновлено <time dateTime={LEGAL_VERSION_DATE.iso}>{LEGAL_VERSION_DATE.text}</time>
          </p>
          <details className="legal-changes">
            <summary>Что изменилось в этой редакции</summary>
            <ul>
              {record.изменения.строки.map((line) => (
                <li key={line}>{publicTypeset(line)}</li>
              ))}
            </ul>
            <p>
              {publicTypeset(
                `Прежняя редакция — от ${record.изменения.дата}. Продолжение пользования после вступления изменений в силу означает принятие новой редакции.`,
              )}
            </p>
          </details>
          {record.разделы.map((section, index) => (
            <section key={section.id} id={section.id} tabIndex={-1} className="legal-section" aria-labelledby={`${section.id}-title`}>
              <h2 id={`${section.id}-title`}>
                <span className="legal-number">{index + 1}</span>
                {publicTypeset(section.title)}
                <a className="legal-anchor" href={`#${section.id}`} aria-label={`Ссылка на пункт ${index + 1}`} onClick={(event) => jump(event, section.id)}>
                  #
                </a>
              </h2>
              {section.body.map((paragraph, at) => (
                <p key={at}>
                  <RichText text={paragraph} />
                </p>
              ))}
            </section>
          ))}
          <footer className="legal-next">
            <h2>Дальше по теме</h2>
            <ul>
              {others.map((link) => (
                <li key={link.path}>
                  <a href={link.path}>
                    <b>{link.title}</b>
                    <span>{publicTypeset(link.hint)}</span>
                  </a>
                </li>
              ))}
            </ul>
          </footer>
        </article>
      </div>
    </main>
  );
}
