// The consent dialog that a bot link opens once the person is signed in with the bot platform:
// the kept link is read once, a link clicked in a message opens it too; one dialog at a time,
// rebuilt for another application or server.
import { useEffect, useState } from 'react';
import { chunkPart } from '../../../kit/chunks';
import { notice } from '../../../kit/notice';
import { PanelGuard } from '../../../kit/PanelGuard';
import { setBotLinkOpener } from '../../../services/router/botLinkOpener';
import { useSession } from '../../../services/session/useSession';
import { botErrorText } from '../../chat';
import { readBotLink, takePendingLink, type BotLink } from './authorizeLink';
import type { BotAuthorizeProps } from './BotAuthorizeModal';
import { takeBrokenLinkMark } from './botLinkEntry';

export const CONSENT_CHUNK = 'согласие-бота';
const Consent = chunkPart<BotAuthorizeProps>(CONSENT_CHUNK, 'BotAuthorizeModal');

export function BotLinkHost() {
  const account = useSession((state) => (state.status === 'in' && state.user?.bots === true ? state.user.steamId64 : null));
  const [link, setLink] = useState<BotLink | null>(null);
  useEffect(() => {
    if (account === null) return;
    if (takeBrokenLinkMark()) notice(botErrorText('bot_link_invalid'), 'ссылка на бота', 'отказ');
    const kept = takePendingLink();
    if (kept) queueMicrotask(() => setLink(kept));
    return setBotLinkOpener((address) => {
      const clicked = readBotLink(address);
      if (clicked) setLink(clicked);
      return clicked !== null;
    });
  }, [account]);
  if (account === null || link === null) return null;
  const close = () => setLink(null);
  return (
    <PanelGuard название="Добавление бота" приЗакрытии={close}>
      <Consent key={`${link.applicationId}|${link.guildId ?? ''}`} applicationId={link.applicationId} permissions={link.permissions} guildId={link.guildId} lockGuild={link.lockGuild} onClose={close} onDone={() => undefined} />
    </PanelGuard>
  );
}
