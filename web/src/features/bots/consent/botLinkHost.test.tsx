import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerChunk } from '../../../kit/chunks';
import { linkPieces } from '../../chat/markdown/links';
import { useSession } from '../../../services/session/useSession';
import { botLink, keepPendingLink, readBotLink } from './authorizeLink';
import { BotLinkHost, CONSENT_CHUNK } from './BotLinkHost';
import { takeBotLinkFromAddress } from './botLinkEntry';

const notices = vi.hoisted(() => [] as string[]);
vi.mock('../../../kit/notice', () => ({ notice: (text: string) => notices.push(text) }));

const APP = '5b0c6f38-0d7e-4c55-9a53-3f2f4f0c9a11';
const MINUTE = 60_000;

beforeEach(() => {
  localStorage.clear();
  notices.length = 0;
  registerChunk(CONSENT_CHUNK, async () => ({ BotAuthorizeModal: ({ applicationId, lockGuild }: { applicationId: string; lockGuild: boolean }) => <p>{`Согласие ${applicationId} ${lockGuild}`}</p> }));
  useSession.setState({ status: 'out', user: null });
});
afterEach(cleanup);

const signIn = () => act(() => useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса', bots: true } as never }));

describe('a bot link kept across a sign-in', () => {
  it.each([
    [59, true],
    [61, false],
  ])('kept %i minutes before signing in opens the dialog: %s', async (minutes, opens) => {
    keepPendingLink(readBotLink(botLink(APP, 0, '910000000000000001'))!, localStorage, Date.now() - minutes * MINUTE);
    render(<BotLinkHost />);
    expect(screen.queryByText(/Согласие/)).toBeNull();
    signIn();
    if (opens) expect(await screen.findByText(`Согласие ${APP} true`)).toBeTruthy();
    else {
      await act(async () => undefined);
      expect(screen.queryByText(/Согласие/)).toBeNull();
    }
    expect(localStorage.length).toBe(0);
  });

  it('a broken link on the address leaves "/" and says so once signed in, opening nothing', async () => {
    const address = new URL(`${location.origin}/oauth2/authorize?client_id=${APP}&scope=identify`);
    takeBotLinkFromAddress(address as unknown as Location);
    expect(location.pathname).toBe('/');
    render(<BotLinkHost />);
    signIn();
    await act(async () => undefined);
    expect(notices).toEqual(['Ссылка на приложение повреждена или неполная. Попросите у разработчика новую.']);
    expect(screen.queryByText(/Согласие/)).toBeNull();
  });

  it('a valid link on the address opens the dialog after the sign-in', async () => {
    takeBotLinkFromAddress(new URL(`${location.origin}/oauth2/authorize/?client_id=${APP}&scope=bot+applications.commands`) as unknown as Location);
    render(<BotLinkHost />);
    signIn();
    expect(await screen.findByText(`Согласие ${APP} false`)).toBeTruthy();
  });
});

describe('a bot link clicked in a message', () => {
  const message = (text: string) => render(<p>{linkPieces(text)}</p>);
  const click = (name: string | RegExp, init: MouseEventInit = {}) => !fireEvent.click(screen.getByRole('link', { name }), { button: 0, ...init });

  it('opens the dialog in place on a plain click, and leaves other clicks and links to the browser', async () => {
    render(<BotLinkHost />);
    signIn();
    const address = `${location.origin}/oauth2/authorize?client_id=${APP}&scope=bot`;
    message(`добавьте ${address} и ${location.origin}/oauth2/authorize?client_id=${APP}&scope=identify`);
    const [good, broken] = screen.getAllByRole('link');
    expect([!fireEvent.click(good, { button: 0, ctrlKey: true }), !fireEvent.click(broken, { button: 0 })]).toEqual([false, false]);
    expect(screen.queryByText(/Согласие/)).toBeNull();
    expect(click(address)).toBe(true);
    expect(await screen.findByText(`Согласие ${APP} false`)).toBeTruthy();
  });

  it('is left to the browser while nobody is signed in', () => {
    render(<BotLinkHost />);
    const address = `${location.origin}/oauth2/authorize?client_id=${APP}&scope=bot`;
    message(address);
    expect(click(address)).toBe(false);
  });
});

