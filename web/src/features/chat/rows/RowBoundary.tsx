// One message row that fails to draw stays a short note in its place; the feed and the other rows go on.
import { Component, type ReactNode } from 'react';

interface Props {
  /** The record the row draws; a new one gives the row another try. */
  message: object;
  children: ReactNode;
}

interface State {
  failed: boolean;
  message: object;
}

export class RowBoundary extends Component<Props, State> {
  state: State = { failed: false, message: this.props.message };

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    return props.message === state.message ? null : { failed: false, message: props.message };
  }

  static getDerivedStateFromError(): Partial<State> {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    console.error('QUORIN: сообщение не нарисовалось:', error);
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="msg msg-broken" role="note">
        Это сообщение не удалось показать
      </div>
    );
  }
}
