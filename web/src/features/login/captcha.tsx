// The outside captcha widget, shown only when the service gives a site key.
import { useEffect, useRef, useState } from 'react';
import { z } from 'zod';
import { запрос } from '../../services/api/apiClient';
import { useLatest } from '../../shared/useLatest';

const WIDGET_SCRIPT = 'https://challenges.cloudflare.com/turnstile/v0/api.js?render=explicit';

interface Turnstile {
  render(host: HTMLElement, options: Record<string, unknown>): string;
  remove(id: string): void;
}
declare global {
  interface Window {
    turnstile?: Turnstile;
  }
}

let siteKey: Promise<string | null> | null = null;
let widgetScript: Promise<Turnstile> | null = null;

export function captchaSiteKey(): Promise<string | null> {
  siteKey ??= запрос('/auth/captcha-info').then(async (outcome) => {
    if (!outcome.ok) return null;
    const parsed = z.object({ turnstileSiteKey: z.string().min(1).nullable() }).safeParse(await outcome.json());
    return parsed.success ? parsed.data.turnstileSiteKey : null;
  });
  return siteKey;
}

/** The site key for a form; null until it is known or when the service asks for no captcha. */
export function useCaptchaSiteKey(): string | null {
  const [key, setKey] = useState<string | null>(null);
  useEffect(() => {
    let alive = true;
    void captchaSiteKey().then((value) => alive && setKey(value));
    return () => {
      alive = false;
    };
  }, []);
  return key;
}

function loadWidget(): Promise<Turnstile> {
  widgetScript ??= new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = WIDGET_SCRIPT;
    script.async = true;
    script.onload = () => (window.turnstile ? resolve(window.turnstile) : reject(new Error('captcha widget missing')));
    script.onerror = () => reject(new Error('captcha widget did not load'));
    document.head.appendChild(script);
  });
  widgetScript.catch(() => {
    widgetScript = null;
  });
  return widgetScript;
}

export function CaptchaWidget({ siteKey: key, onToken }: { siteKey: string; onToken: (token: string | null) => void }) {
  const host = useRef<HTMLDivElement>(null);
  const tokenRef = useLatest(onToken);
  useEffect(() => {
    let id: string | null = null;
    let widget: Turnstile | null = null;
    let alive = true;
    const tell = (token: string | null) => tokenRef.current(token);
    loadWidget()
      .then((loaded) => {
        if (!alive || !host.current) return;
        widget = loaded;
        id = loaded.render(host.current, {
          sitekey: key,
          theme: 'dark',
          language: 'ru',
          callback: (token: string) => tell(token),
          'expired-callback': () => tell(null),
          'error-callback': () => tell(null),
        });
      })
      .catch(() => tell(null));
    return () => {
      alive = false;
      tell(null);
      if (widget && id !== null) widget.remove(id);
    };
  }, [key, tokenRef]);
  return <div ref={host} className="captcha-widget" />;
}
