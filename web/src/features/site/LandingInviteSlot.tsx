// The landing's place for the invite banner: decided once, loaded lazily, and never able to break
// the page around it.
import { Component, lazy, Suspense, useState, type ReactNode } from 'react';
import { guildInviteOfLocation } from './invitePreview';

const FAILED = 'QUORIN: баннер приглашения не загрузился:';

const InviteBanner = lazy(() =>
  import('./InviteBanner').then(
    (module) => ({ default: module.InviteBanner }),
    (error: unknown) => {
      console.error(FAILED, error);
      return { default: () => null };
    },
  ),
);

class BannerBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    console.error(FAILED, error);
  }

  render() {
    return this.state.failed ? null : this.props.children;
  }
}

export function LandingInviteSlot() {
  const [shown] = useState(() => typeof location !== 'undefined' && guildInviteOfLocation(location.pathname) !== null);
  if (!shown) return null;
  return (
    <BannerBoundary>
      <Suspense fallback={null}>
        <InviteBanner />
      </Suspense>
    </BannerBoundary>
  );
}
