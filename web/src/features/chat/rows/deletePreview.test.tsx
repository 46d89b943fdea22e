import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import type { Message } from '../../../store';
import { DeletePreview } from './DeletePreview';

afterEach(cleanup);

const message = (extra: Partial<Message>): Message => ({
  id: '100', channelId: 'c', authorId: 'b000000000000000pogodnik0', authorName: 'Погодник', content: 'Прогноз', createdAt: '2026-12-10T12:00:00.000Z',
  attachments: [], reactions: [], replyTo: null, ...extra,
});

describe('the message the delete confirmation shows', () => {
  it('carries the bot tag, the edit mark, the preview card, the bot cards and the attachments, with no player', () => {
    const { container } = render(
      <DeletePreview
        authorName="Погодник"
        message={message({
          edited: true,
          preview: { url: 'https://example.com/a', title: 'Маршрут', description: '', siteName: 'Тропы' } as Message['preview'],
          bot: { app: '5b0c6f38-0d7e-4c55-9a53-3f2f4f0c9a11', ref: '8e2f1c44-7a1b-4f6e-b0d2-6c1e9f7a2b33', cards: [{ title: 'Суббота', description: '', fields: [] }] },
          attachments: [{ url: `/uploads/${'ab'.repeat(16)}.mp3`, name: 'гроза.mp3', type: 'audio/mpeg', size: 1000, play: true }],
        })}
      />,
    );
    expect(container.querySelector('.msg-bot-tag')?.textContent).toBe('бот');
    expect(container.querySelector('.msg-edited')?.textContent).toBe('(изм.)');
    expect(container.querySelector('a.link-card')?.getAttribute('href')).toBe('https://example.com/a');
    expect(container.querySelector('article.bot-card h4')?.textContent).toBe('Суббота');
    expect(container.querySelector('.att-list')?.textContent).toContain('гроза.mp3');
    expect(container.querySelector('audio, video, .media-play, .att-media')).toBeNull();
    expect(container.textContent).toContain('Чтобы полностью обойти это подтверждение, удерживайте Shift при нажатии на корзину «Удалить».');
  });

  it('a person’s message wears no bot tag', () => {
    const { container } = render(<DeletePreview authorName="Аня" message={message({ authorId: '76561198000000003' })} />);
    expect(container.querySelector('.msg-bot-tag')).toBeNull();
  });
});
