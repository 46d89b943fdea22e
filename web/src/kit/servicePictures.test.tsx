// The kit's pictures in the program: the page is served from the shell's own address, so an address
// of the service must carry the service's origin, while other addresses stay as they are.
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { SERVICE_ORIGINS } from '../services/api/serviceOrigins';
import { Avatar } from './Avatar';
import { cssPictureUrl } from './cssPictureUrl';
import { EmojiPicture } from './EmojiPicture';
import { onProgramOrigin } from '../services/api/programOriginForTests';


const FACE = `/uploads/${'c'.repeat(32)}.webp`;

describe('service pictures in the program', () => {
  onProgramOrigin();
  afterEach(cleanup);

  it.each([
    [FACE, SERVICE_ORIGINS[0] + FACE],
    ['https://avatars.example/a.jpg', 'https://avatars.example/a.jpg'],
    ['blob:http://quorin.localhost/1', 'blob:http://quorin.localhost/1'],
  ])('a face at %s is drawn from %s', (address, drawn) => {
    const { container } = render(<Avatar name="Алиса" src={address} />);
    expect(container.querySelector('img')?.getAttribute('src')).toBe(drawn);
  });

  it('a server emoji is drawn from the service', () => {
    const { container } = render(<EmojiPicture url="/emoji/1.webp" />);
    expect(container.querySelector('img')?.getAttribute('src')).toBe(`${SERVICE_ORIGINS[0]}/emoji/1.webp`);
  });

  it.each([
    [FACE, `url("${SERVICE_ORIGINS[0]}${FACE}")`],
    ['/a.webp") , url("https://elsewhere/x', `url("${SERVICE_ORIGINS[0]}/a.webp\\22 ) , url(\\22 https://elsewhere/x")`],
  ])('a banner at %s is one quoted background', (address, css) => {
    expect(cssPictureUrl(address)).toBe(css);
  });
});
