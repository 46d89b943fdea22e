import { Component, type ReactNode } from 'react';

/** A screen that throws while rendering is replaced by a readable notice instead of a blank window. */
export class CrashBoundary extends Component<{ children: ReactNode }, { failed: Error | null }> {
  state = { failed: null as Error | null };

  static getDerivedStateFromError(error: Error) {
    return { failed: error };
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="crash" role="alert">
        <h1>Что-то пошло не так</h1>
        <p>Экран не отрисовался. Перезагрузите страницу — данные на месте.</p>
        <button type="button" onClick={() => location.reload()}>
          Перезагрузить
        </button>
      </div>
    );
  }
}
