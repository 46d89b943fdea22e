// Only the service's uploads and the page's own previews become a link, a source or a save: an
// attachment that points anywhere else is neither shown nor followed.
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import * as store from '../../../store';
import { SERVICE_ORIGINS } from '../../../services/api/serviceOrigins';
import { save, saveAttachment } from '../download/download';
import { MediaPlayer } from '../media/MediaPlayer';
import { Lightbox } from './Lightbox';
import { MessageAttachments } from './MessageAttachments';
import { onProgramOrigin } from '../../../services/api/programOriginForTests';


const HEX = 'ab'.repeat(16);
const OURS = `/m/${HEX}.webp`;
const FOREIGN = ['javascript:localStorage.clear()//a.png', 'file:///etc/passwd', 'https://elsewhere/a.png', '//elsewhere/a.png', 'data:text/html,x'];

function clicks(): string[] {
  const clicked: string[] = [];
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    clicked.push(this.getAttribute('href') ?? '');
  });
  return clicked;
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  store.useApp.setState({ toasts: [] });
});

describe('attachment addresses in a plain browser', () => {
  it.each(FOREIGN)('saving %s follows no link', async (address) => {
    const clicked = clicks();
    expect(await save(address, 'a.png', { сПропуском: true })).toBe(false);
    expect(await saveAttachment({ url: address }, 'a.png')).toBe(false);
    expect(clicked).toEqual([]);
  });

  it('an upload of the service is saved by its link', async () => {
    const clicked = clicks();
    expect(await saveAttachment({ url: `/uploads/${HEX}.f.pdf?e=9`, name: 'a.pdf' }, 'a.pdf')).toBe(true);
    expect(clicked).toEqual([`/uploads/${HEX}.f.pdf?e=9&n=a.pdf`]);
  });

  it.each(FOREIGN)('the viewer does not open %s and leaves it out of the siblings', (address) => {
    const foreign = { url: address, width: 10, height: 10 };
    const ours = { url: OURS, width: 10, height: 10 };
    const { container, unmount } = render(<Lightbox attachment={foreign} siblings={[foreign, ours]} onClose={() => undefined} />);
    expect(document.body.querySelector('.lightbox')).toBeNull();
    unmount();
    render(<Lightbox attachment={ours} siblings={[foreign, ours]} onClose={() => undefined} />);
    const sources = [...document.body.querySelectorAll('img')].map((image) => image.getAttribute('src'));
    expect(sources).toEqual([OURS]);
    expect(container.innerHTML).not.toContain(address);
  });

  it.each(FOREIGN)('neither the player nor the attachment list draws %s', (address) => {
    const attachment = { url: address, thumbUrl: address, width: 1, height: 1, kind: 'file' as const, name: 'a.mp4' };
    const player = render(<MediaPlayer вложение={{ ...attachment, url: address }} вид="video" ключ="k" пуск={false} подпись="" номер={1} />);
    expect(player.container.innerHTML).toBe('');
    const list = render(<MessageAttachments attachments={[attachment, { ...attachment, kind: undefined }]} onLightbox={() => undefined} source={{ messageId: 'm', channelId: 'c' }} />);
    expect(list.container.querySelectorAll('a, img, video, audio')).toHaveLength(0);
  });
});

// In the program the page is served from the shell's own address, so a relative address would name
// the shell, not the service: every drawn source must carry the service's origin.
describe('attachment addresses in the program', () => {
  const FILE = `/uploads/${HEX}.f.mp4`;
  onProgramOrigin();
  const sources = (root: ParentNode) => [...root.querySelectorAll('img, video, audio')].flatMap((element) => ['src', 'poster'].map((name) => element.getAttribute(name)).filter((value) => value !== null));

  it.each([
    ['a message picture', () => render(<MessageAttachments attachments={[{ url: OURS, thumbUrl: OURS, width: 10, height: 10 }]} onLightbox={() => undefined} source={{ messageId: 'm', channelId: 'c' }} />), [OURS]],
    ['the viewer', () => render(<Lightbox attachment={{ url: OURS, width: 10, height: 10 }} siblings={[]} onClose={() => undefined} />), [OURS]],
    ['a video and its poster', () => render(<MediaPlayer вложение={{ url: FILE, thumbUrl: OURS, width: 16, height: 9, kind: 'file', name: 'a.mp4', play: true }} вид="video" ключ="k" пуск подпись="" номер={1} />), [FILE.replace('/uploads/', '/mf/'), OURS]],
  ])('%s is drawn from the service', (_, draw, paths) => {
    draw();
    expect(sources(document.body).sort()).toEqual(paths.map((path) => SERVICE_ORIGINS[0] + path).sort());
  });

  it.each([
    ['a file card', () => render(<MessageAttachments attachments={[{ url: `/uploads/${HEX}.f.pdf`, kind: 'file', name: 'a.pdf', size: 10 }]} onLightbox={() => undefined} source={{ messageId: 'm', channelId: 'c' }} />), `/uploads/${HEX}.f.pdf?n=a.pdf`],
    ['an audio card', () => render(<MediaPlayer вложение={{ url: `/uploads/${HEX}.f.mp3`, kind: 'file', name: 'a.mp3', play: true }} вид="audio" ключ="k" пуск={false} подпись="" номер={1} />), `/uploads/${HEX}.f.mp3?n=a.mp3`],
  ])('the link of %s names the service, so copying or opening it elsewhere works', (_, draw, path) => {
    draw();
    const links = [...document.body.querySelectorAll('a[href]')].map((link) => link.getAttribute('href'));
    expect(links.length).toBeGreaterThan(0);
    expect(new Set(links)).toEqual(new Set([SERVICE_ORIGINS[0] + path]));
  });
});
