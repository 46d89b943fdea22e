import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { PreviewPicture } from './PreviewPicture';

afterEach(cleanup);

describe('preview picture', () => {
  it('covers itself with the thumbnail until the picture loads', () => {
    const { container } = render(<PreviewPicture url="/m/a.webp" thumbUrl='/t/a") url("/evil' alt="Кот" />);
    const picture = container.querySelector('img')!;
    expect(picture.style.backgroundImage).toBe('url("/t/a\\") url(\\"/evil")');
    fireEvent.load(picture);
    expect(picture.style.backgroundImage).toBe('');
  });

  it.each([
    ['a picture that fails', '/m/gone.webp', 'Кот', 'Кот: не открылась'],
    ['no address', null, undefined, 'Картинка не открылась'],
  ])('%s leaves a box that says so', (_, url, alt, label) => {
    const { container } = render(<PreviewPicture url={url} alt={alt} />);
    const picture = container.querySelector('img');
    if (picture) fireEvent.error(picture);
    expect(screen.getByRole('img', { name: label }).textContent).toBe('нет картинки');
  });
});
