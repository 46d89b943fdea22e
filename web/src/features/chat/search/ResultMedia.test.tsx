import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { ResultFile, ResultGif, ResultSticker } from './ResultMedia';

afterEach(cleanup);

const HEX = '0123456789abcdef0123456789abcdef';
const STICKER = { id: 's1', guildId: 'g1', name: 'котик', description: '', url: `/uploads/${HEX}.webp`, width: 320, height: 160, animated: true };
const GIF = { provider: 'klipy' as const, slug: 'kot-1', title: 'кот', mp4: 'https://gif.example/a.mp4', webp: 'https://gif.example/a.webp', jpg: 'https://gif.example/a.jpg', width: 400, height: 200 };

describe('the media of a search result', () => {
  it('a sticker is its still frame fitted into 64 px; a deleted one is named so', () => {
    const { unmount } = render(<ResultSticker sticker={STICKER} />);
    const picture = screen.getByRole('img', { name: 'Стикер «котик»' });
    expect([picture.getAttribute('src'), picture.getAttribute('width'), picture.getAttribute('height')]).toEqual([`/uploads/${HEX}_t.webp`, '64', '32']);
    unmount();
    render(<ResultSticker sticker={{ id: 's1', gone: true }} />);
    expect(screen.getByText('Стикер удалён')).toBeTruthy();
  });

  it.each([
    ['a sticker', <ResultSticker key="s" sticker={STICKER} />, 'Стикер «котик»', 'Стикер «котик» — не загрузился'],
    ['a GIF', <ResultGif key="g" gif={GIF} />, 'GIF «кот»', 'GIF «кот» — не загрузился'],
  ])('%s whose picture fails says so', (_, element, name, failure) => {
    render(element);
    fireEvent.error(screen.getByRole('img', { name }));
    expect(screen.queryByRole('img')).toBeNull();
    expect(screen.getByText(failure)).toBeTruthy();
  });

  it.each([
    [{ url: `/uploads/${HEX}.f.mp3`, name: 'песня.mp3', duration: 125 }, 'песня.mp3, 2:05', 'audio'],
    [{ url: `/uploads/${HEX}.f.zip`, name: 'архив.zip' }, 'архив.zip', 'file'],
    [{ url: `/uploads/${HEX}.f.zip`, name: 'архив.zip', spoiler: true }, 'Скрытое вложение', undefined],
  ])('the file %o reads "%s"', (file, text, kind) => {
    const { container } = render(<ResultFile file={{ thumbUrl: '', width: 1, height: 1, kind: 'file', ...file }} />);
    expect(container.textContent).toBe(text);
    expect(container.querySelector('svg')?.getAttribute('data-kind')).toBe(kind);
  });
});
