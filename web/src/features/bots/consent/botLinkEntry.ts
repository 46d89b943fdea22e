// A page opened at a bot's authorization link: the link is kept before anything else reads the
// address (so it survives a sign-in), the address becomes "/", and a broken link is remembered so
// that the signed-in page says so once.
import { keepPendingLink, readBotLink } from './authorizeLink';

const PATH = /^\/oauth2\/authorize\/?$/;
let brokenOnAddress = false;

export function takeBotLinkFromAddress(address: Location = location): void {
  if (!PATH.test(address.pathname)) return;
  const link = readBotLink(address.href, [address.origin]) ?? readBotLink(address.href);
  if (link) keepPendingLink(link);
  else brokenOnAddress = true;
  history.replaceState(null, '', '/');
}

/** True once after a broken link was on the address. */
export function takeBrokenLinkMark(): boolean {
  const broken = brokenOnAddress;
  brokenOnAddress = false;
  return broken;
}
