// The page a signed-out visitor sees on an invite link.
import { InviteLanding } from './InviteLanding';
import { forgetPendingInvite, type InviteKind } from '../../services/session/pendingInvite';

export default function GuestInvitePage({ code, kind }: { code: string; kind: InviteKind }) {
  return (
    <main className="guest-page">
      <InviteLanding
        code={code}
        kind={kind}
        guest
        onClose={() => {
          forgetPendingInvite();
          location.assign('/');
        }}
      />
    </main>
  );
}
