// In the desktop program the page is not on the service's origin: the banners the service names by
// its own paths are drawn at the service's address.
import { render, waitFor } from '@testing-library/react';
import type { ReactElement } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { SERVICE_ORIGINS } from '../../services/api/serviceOrigins';
import type { SessionUser } from '../../services/session/meRecord';
import { endEachTestSignedOut, signInForTests } from '../../services/session/signedInForTests';
import { useSession } from '../../services/session/useSession';
import { ProfileHeader } from './card/ProfileHeader';
import type { Profile } from './card/profileAnswer';
import { MiniProfile } from './mini/MiniProfile';
import { SharedProfileCard } from './sharedCards/SharedProfileCard';
import { onProgramOrigin } from '../../services/api/programOriginForTests';


endEachTestSignedOut();
const BANNER = '/uploads/0123456789abcdef0123456789abcdef.webp';

function ownPopover(): ReactElement {
  signInForTests({ banner: BANNER });
  const user = useSession.getState().user as SessionUser;
  return <MiniProfile user={user} anchor={{ left: 0, bottom: 600, width: 240 }} onClose={() => {}} opening={{ isCurrent: () => true }} />;
}

const cardHeader = (): ReactElement => (
  <ProfileHeader personId="u2" profile={{ banner: BANNER } as Profile} name="Вера" profileName="Вера" avatar={null} frame={null} presence="online" status={null} size={92} />
);

function sharedCard(): ReactElement {
  signInForTests();
  const id = '76561198000000002';
  const user = { steamId64: id, name: 'Вера', avatar: null, username: null, frame: null, nameStyle: null, badge: null, guildTag: null };
  const appearance = { banner: BANNER, bannerColor: null, profileBg: null, profileEffect: null, profileFrame: null };
  vi.stubGlobal('fetch', async () => new Response(JSON.stringify({ cards: [{ id, state: 'full', user, mutual: { friends: 0, guilds: 0 }, appearance }] }), { status: 200 }));
  return <SharedProfileCard id={id} pending={false} />;
}

const bannerAddress = (): string | null => {
  const banner = document.querySelector<HTMLElement>('.pc-banner, .shared-card img');
  return banner instanceof HTMLImageElement ? banner.getAttribute('src') : (banner?.style.backgroundImage ?? null);
};

describe('banners at the service address', () => {
  onProgramOrigin();

  it.each([
    ['the own popover', ownPopover],
    ['the profile card', cardHeader],
    ['a profile shared into a chat', sharedCard],
  ])('%s', async (_, screen) => {
    render(screen());
    await waitFor(() => expect([`url("${SERVICE_ORIGINS[0]}${BANNER}")`, SERVICE_ORIGINS[0] + BANNER]).toContain(bannerAddress()));
  });
});
