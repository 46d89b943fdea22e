// Shows its fallback in place of a card that failed, so that a broken card never takes its row.
import { Component, type ReactNode } from 'react';

export class FallbackBoundary extends Component<{ fallback: ReactNode; название: string; children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    console.error(`QUORIN: упала карточка «${this.props.название}»:`, error);
  }

  render() {
    return this.state.failed ? this.props.fallback : this.props.children;
  }
}
