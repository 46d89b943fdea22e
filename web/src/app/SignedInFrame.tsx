// The signed-in screen: the frame and the windows that stand over it. They load together as one lazy
// module, so that the screens before sign-in evaluate none of the stores and chunks they need.
import AppShell from './AppShell';
import { GuildDoorPrompt } from './GuildDoorPrompt';
import { JoinApplicationHost } from './JoinApplicationHost';
import { DiscoveryHost } from './DiscoveryHost';
import { BotLinkHost } from '../features/bots/consent/BotLinkHost';
import { InviteLanding } from '../features/site/InviteLanding';
import type { InviteKind } from '../services/session/pendingInvite';

export default function SignedInFrame(props: { landing: { код: string; вид: InviteKind } | null; closeLanding: () => void }) {
  const { landing } = props;
  return (
    <>
      <AppShell />
      {landing ? <InviteLanding code={landing.код} kind={landing.вид} guest={false} onClose={props.closeLanding} /> : null}
      <GuildDoorPrompt />
      <DiscoveryHost />
      <JoinApplicationHost />
      <BotLinkHost />
    </>
  );
}
