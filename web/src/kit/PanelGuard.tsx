// The boundary around every lazily loaded panel: a chunk that did not arrive offers a reload, any
// other failure a fresh try, and the rest of the frame keeps working.
import { Component, Suspense, type ErrorInfo, type ReactNode } from 'react';
import { SpinnerLoader } from './Loaders';
import { Modal } from './Modal';
import { ОтказКуска, renewChunk } from './chunks';

interface Props {
  название: string;
  тесно?: boolean;
  приЗакрытии?: () => void;
  /** What the placeholder says while the chunk loads ("Открываем настройки…"); null shows nothing. */
  ждём?: string | null;
  inCall?: boolean;
  children: ReactNode;
}

export class PanelGuard extends Component<Props, { failed: unknown; attempt: number }> {
  state = { failed: null as unknown, attempt: 0 };

  static getDerivedStateFromError(error: unknown) {
    return { failed: error };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error(`QUORIN: упала панель «${this.props.название}»:`, error, info.componentStack);
    if (error instanceof ОтказКуска) renewChunk(error.имя);
  }

  private retry = () => this.setState((state) => ({ failed: null, attempt: state.attempt + 1 }));

  render() {
    const { название, тесно = false, приЗакрытии, ждём, inCall = false, children } = this.props;
    const { failed, attempt } = this.state;
    if (failed === null) {
      return (
        <Suspense key={attempt} fallback={ждём === null ? null : <SpinnerLoader label={ждём ?? `Открываем ${название}…`} compact={тесно} />}>
          {children}
        </Suspense>
      );
    }
    const chunkLost = failed instanceof ОтказКуска;
    const reload = (
      <button type="button" className="button primary" onClick={() => location.reload()}>
        {inCall ? 'Перезагрузить — звонок прервётся' : 'Перезагрузить'}
      </button>
    );
    if (приЗакрытии) {
      return (
        <Modal
          title={название}
          onClose={приЗакрытии}
          footer={
            <>
              <button type="button" className="button" onClick={приЗакрытии}>
                Закрыть
              </button>
              {chunkLost ? reload : null}
            </>
          }
        >
          <p>
            {chunkLost
              ? 'Окно не загрузилось: связь оборвалась или вышло обновление приложения. Помогает перезагрузка страницы.'
              : 'Окно открылось с ошибкой — остальное работает, звонок не прерван.'}
          </p>
        </Modal>
      );
    }
    const line = chunkLost
      ? тесно
        ? 'не загрузился'
        : 'не загрузилась: связь оборвалась или вышло обновление — нужна перезагрузка'
      : тесно
        ? 'не открылся'
        : 'не открылась — остальное работает, звонок не прерван';
    return (
      <div className={`panel-guard${тесно ? ' compact' : ''}`} role="alert">
        <p>
          <strong>{название}</strong> {line}
        </p>
        {chunkLost ? (
          reload
        ) : (
          <button type="button" className="button" onClick={this.retry}>
            Ещё раз
          </button>
        )}
      </div>
    );
  }
}
