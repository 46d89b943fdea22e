import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ME, setupRestStub } from '../../store/core/restStubForTests';
import { useApp } from '../../store/core/useApp';
import ChannelList from './ChannelList';
import { GuildHeader } from './GuildHeader';

setupRestStub();
beforeEach(() => vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined })));
afterEach(cleanup);

const guild = (badge?: string) => ({ id: 'g1', name: 'Северный клуб', icon: null, ownerId: ME, categories: [], channels: [], members: [], ...(badge ? { badge } : {}) }) as never;
const title = () => screen.getByRole('button', { expanded: false, name: /Северный клуб/ });
const noop = () => undefined;

describe('the server head', () => {
  it('wears the server’s badge in its title, from the open record or from the server list', () => {
    const view = render(<GuildHeader guild={guild('партнёр')} manager onCreateChannel={noop} onCreateCategory={noop} />);
    expect(title().querySelector('[role="img"]')?.getAttribute('aria-label')).toBeTruthy();
    view.unmount();
    useApp.setState({ guilds: [{ id: 'g1', name: 'Северный клуб', icon: null, ownerId: ME, badge: 'партнёр' }] });
    render(<GuildHeader guild={guild()} manager onCreateChannel={noop} onCreateCategory={noop} />);
    expect(title().querySelector('[role="img"]')).not.toBeNull();
    useApp.setState({ guilds: [] });
    cleanup();
    render(<GuildHeader guild={guild('не-значок')} manager onCreateChannel={noop} onCreateCategory={noop} />);
    expect(title().querySelector('[role="img"]')).toBeNull();
  });

  it('reads the product’s name while no server is open', () => {
    useApp.setState({ view: 'guild', guild: null });
    render(<ChannelList />);
    expect(screen.getByRole('heading', { name: 'QUORIN' })).toBeTruthy();
  });
});
