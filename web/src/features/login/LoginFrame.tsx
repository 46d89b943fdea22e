// The frame every sign-in screen sits in: brand, title, lead and the legal links.
import { useEffect, useRef, type ReactNode } from 'react';
import { isShellOrigin } from '../../services/api/serviceOrigins';
import { BrandMark } from '../../kit/BrandMark';

export function LoginFrame(props: { title: string; lead: ReactNode; children: ReactNode }) {
  const shell = isShellOrigin();
  const year = new Date().getFullYear();
  const title = useRef<HTMLHeadingElement>(null);
  useEffect(() => {
    if (document.activeElement === document.body || document.activeElement === null) title.current?.focus();
  }, [props.title]);
  return (
    <main className="login">
      <section className="login-panel screen-enter" key={props.title}>
        <a className="login-brand" href={shell ? undefined : '/#lp-title'}>
          <BrandMark size={28} />
          QUORIN
        </a>
        <h1 ref={title} tabIndex={-1}>
          {props.title}
        </h1>
        <p className="login-lead">{props.lead}</p>
        {props.children}
        <footer className="login-footer">
          <a href="/terms">Условия</a>
          <a href="/privacy">Конфиденциальность</a>
          <a href="/community-guidelines">Правила</a>
          <a href="/pricing">Цены</a>
          <span>© {year} ООО «Кворин»</span>
        </footer>
      </section>
    </main>
  );
}
