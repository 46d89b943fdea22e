// The offline page: shown by the shell when the application cannot be opened; explains layer by
// layer where the connection breaks.
import { useCallback, useEffect, useRef, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { z } from 'zod';
import { emitQuietly, isDesktopShell, invoke, refusalText } from '../../services/bridge/nativeBridge';
import { reportText, STEP_KINDS, verdict, type DiagnosisRow } from './verdict';

const WEB_LIMIT_MS = 8000;
const rowSchema = z.object({ name: z.string(), ok: z.boolean(), ms: z.number(), detail: z.string(), род: z.enum([STEP_KINDS.road, STEP_KINDS.service, STEP_KINDS.other]) });
const diagnosisSchema = z.object({ host: z.string().min(1).max(253), version: z.string(), layers: z.array(rowSchema).length(3) });

async function webRow(host: string): Promise<DiagnosisRow> {
  const started = performance.now();
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, WEB_LIMIT_MS);
  let ok: boolean;
  try {
    await fetch(`https://${host}/health`, { mode: 'cors', credentials: 'omit', redirect: 'error', cache: 'no-store', signal: controller.signal });
    ok = true;
  } catch {
    ok = false;
  } finally {
    clearTimeout(timer);
  }
  return {
    name: 'Проверочный HTTPS-запрос',
    ok,
    ms: Math.round(performance.now() - started),
    detail: ok ? 'проверочный запрос выполнен' : timedOut ? 'время ожидания проверочного запроса истекло' : 'проверочный запрос не выполнен; причина не установлена',
    род: STEP_KINDS.other,
  };
}

interface Result {
  headline: string;
  advice: string;
  rows: DiagnosisRow[];
  host: string;
  version: string;
  report: string;
}

function OfflinePage() {
  const [state, setState] = useState<{ phase: 'idle' | 'running' | 'done' | 'failed' | 'nobridge'; message?: string }>({ phase: 'idle' });
  const [result, setResult] = useState<Result | null>(null);
  const [copied, setCopied] = useState(false);
  const running = useRef(false);

  const run = useCallback(async () => {
    if (!isDesktopShell()) {
      setState({ phase: 'nobridge' });
      return;
    }
    if (running.current) return;
    running.current = true;
    setState({ phase: 'running' });
    setResult(null);
    try {
      const parsed = diagnosisSchema.safeParse(await invoke('diagnose'));
      if (!parsed.success) throw new Error('ответ проверки не читается');
      const { host, version, layers } = parsed.data;
      const web = await webRow(host);
      const rows = [...layers, web];
      const [headline, advice] = verdict(host, layers[0], layers[1], layers[2], web);
      setResult({ headline, advice, rows, host, version, report: reportText(version, host, headline, rows, new Date(), navigator.userAgent) });
      setState({ phase: 'done' });
    } catch (error) {
      setState({ phase: 'failed', message: refusalText(error) });
    } finally {
      running.current = false;
    }
  }, []);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the check starts as the page opens and shows that it runs
    void run();
    const again = () => {
      if (document.visibilityState === 'visible') void run();
    };
    const noMenu = (event: Event) => event.preventDefault();
    document.addEventListener('visibilitychange', again);
    document.addEventListener('contextmenu', noMenu);
    return () => {
      document.removeEventListener('visibilitychange', again);
      document.removeEventListener('contextmenu', noMenu);
    };
  }, [run]);

  async function copy() {
    if (!result) return;
    let ok: boolean;
    try {
      await navigator.clipboard.writeText(result.report);
      ok = true;
    } catch {
      const area = document.createElement('textarea');
      area.value = result.report;
      document.body.appendChild(area);
      area.select();
      try {
        ok = document.execCommand('copy');
      } catch {
        ok = false;
      }
      area.remove();
    }
    if (ok) {
      setCopied(true);
      setTimeout(() => setCopied(false), 1600);
    }
  }

  const headline =
    state.phase === 'nobridge'
      ? 'Проверка недоступна: мост с приложением не поднялся.'
      : state.phase === 'failed'
        ? `Проверка не отработала: ${state.message}`
        : result?.headline ?? 'Проверяю связь…';
  const advice = state.phase === 'done' ? result?.advice : state.phase === 'running' || state.phase === 'idle' ? 'Это занимает несколько секунд.' : null;

  return (
    <main>
      <h1>Не удалось открыть QUORIN</h1>
      <p className="lead">
        Приложение загружается с сайта сервиса, но страница не открылась. Ниже — пошаговая проверка того, где обрывается связь.
      </p>
      <div className="verdict" role="status" aria-live="polite">
        <strong>{headline}</strong>
        {advice ? <p>{advice}</p> : null}
      </div>
      <ul className="rows">
        {(result?.rows ?? []).map((row) => (
          <li key={row.name} data-ok={row.ok ? '1' : '0'}>
            <span className="mark">{row.ok ? '✓' : '✕'}</span>
            <span>
              {row.name} — {row.detail}
            </span>
            <span className="ms">{row.ms} мс</span>
          </li>
        ))}
      </ul>
      <div className="buttons">
        <button type="button" className="primary" onClick={() => emitQuietly('ui-retry')}>
          Повторить
        </button>
        <button type="button" disabled={state.phase === 'running'} onClick={() => void run()}>
          Проверить снова
        </button>
        <button type="button" onClick={() => void copy()}>
          {copied ? 'Скопировано' : 'Скопировать отчёт'}
        </button>
      </div>
      {result ? (
        <footer>
          QUORIN {result.version} · узел {result.host}
        </footer>
      ) : null}
    </main>
  );
}

const root = document.getElementById('root');
if (root) createRoot(root).render(<OfflinePage />);
