// What replaces the whole client when it cannot render: what broke, a reload, and a reset of this
// device's data that says what would be lost and asks once more.
import { Component, useState, type ErrorInfo, type ReactNode } from 'react';
import { removeBootSplash } from './bootSplash';
import { countWithWord } from '../shared/text';
import './kit.css';
import { STORAGE_KEYS } from '../shared/storageKeys';

const STACK_LINES = 12;

/** What a reset would lose: messages the outbox has not delivered yet, and unsent drafts. */
export function unsentOnDevice(storage: Pick<Storage, 'getItem'> = localStorage): { messages: number; drafts: number } {
  const read = (key: string): unknown => {
    try {
      return JSON.parse(storage.getItem(key) ?? 'null') as unknown;
    } catch {
      return null;
    }
  };
  const outbox = read(STORAGE_KEYS.outbox) as { строки?: unknown } | null;
  const drafts = read(STORAGE_KEYS.drafts);
  return {
    messages: Array.isArray(outbox?.строки) ? outbox.строки.length : 0,
    drafts: drafts && typeof drafts === 'object' ? Object.values(drafts).filter((text) => typeof text === 'string' && text.trim() !== '').length : 0,
  };
}

export function lossText({ messages, drafts }: { messages: number; drafts: number }): string {
  const parts = [
    messages > 0 ? countWithWord(messages, ['неотправленное сообщение', 'неотправленных сообщения', 'неотправленных сообщений']) : null,
    drafts > 0 ? countWithWord(drafts, ['черновик', 'черновика', 'черновиков']) : null,
  ].filter(Boolean);
  return `На этом устройстве ${parts.join(' и ')}. Сброс удалит их насовсем. Сбросить всё равно?`;
}

function resetDevice(): void {
  try {
    localStorage.clear();
  } catch {
    // Nothing more to clear.
  }
  try {
    sessionStorage.clear();
  } catch {
    // Nothing more to clear.
  }
  location.reload();
}

function CrashCard({ error, stack }: { error: Error; stack: string }) {
  const [asking, setAsking] = useState<{ messages: number; drafts: number } | null>(null);
  const onReset = () => {
    const unsent = unsentOnDevice();
    if (unsent.messages === 0 && unsent.drafts === 0) return resetDevice();
    setAsking(unsent);
  };
  return (
    <div className="crash-screen" role="alert">
      <div className="crash-card">
        <h1>Что-то сломалось</h1>
        <p>Приложение не смогло отрисовать экран. Ниже — что именно; покажите это сообщение, если будете писать в поддержку.</p>
        <pre className="crash-details">{`${error.name}: ${error.message}${stack ? `\n${stack}` : ''}`}</pre>
        {asking === null ? (
          <div className="crash-actions">
            <button type="button" className="button primary" onClick={() => location.reload()}>
              Перезагрузить
            </button>
            <button type="button" className="button" onClick={onReset}>
              Сбросить данные на устройстве
            </button>
          </div>
        ) : (
          <div className="crash-confirm" role="group" aria-label="Сбросить данные на устройстве?">
            <p>{lossText(asking)}</p>
            <div className="crash-actions">
              <button type="button" className="button danger" onClick={resetDevice}>
                Сбросить и удалить
              </button>
              <button type="button" className="button" onClick={() => setAsking(null)}>
                Не сбрасывать
              </button>
            </div>
          </div>
        )}
        <p className="crash-note">Сброс не выкидывает из аккаунта — он чистит только то, что сохранено в этом браузере.</p>
      </div>
    </div>
  );
}

export class CrashScreen extends Component<{ children: ReactNode }, { failed: Error | null; stack: string }> {
  state = { failed: null as Error | null, stack: '' };

  static getDerivedStateFromError(error: unknown) {
    return { failed: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    removeBootSplash();
    console.error('QUORIN упал при отрисовке:', error);
    const stack = (info.componentStack ?? '')
      .split('\n')
      .map((line) => line.trim())
      .filter(Boolean)
      .slice(0, STACK_LINES)
      .join('\n');
    this.setState({ stack });
  }

  render() {
    return this.state.failed ? <CrashCard error={this.state.failed} stack={this.state.stack} /> : this.props.children;
  }
}
