import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
// The lazy cards a preview shows load by the names the application's chunk table registers.
import '../../../app/chunkTable';
import { initialAppState, useApp } from '../../../store/core/useApp';
import { BotCards, BotControlsAtRest } from './BotContent';
import { BotBodyReview, controlSummary } from './BotBodyReview';
import { botMessageInput } from '../../../shared/wire/bots';
import { foundedText, InviteCard } from './InviteCard';
import { LinkPreviewCard } from './LinkPreviewCard';
import { PreviewBlock } from './PreviewBlock';
import { profileLinkIn } from './profileLink';
import { isVideoHost, previewAddress, previewLayout } from './previewRules';
import { forwardedTimeLabel } from '../rows/forwardedSource';

afterEach(cleanup);
beforeEach(() => useApp.setState(initialAppState(), true));

const upload = (n: string) => `/uploads/${n.repeat(32)}.webp`;

describe('link previews', () => {
  it.each([
    [{ width: 399, height: 200 }, 'thumb'],
    [{ width: 400, height: 300 }, 'large'],
    [{ width: 400, height: 320 }, 'thumb'],
    [{ width: 1280, height: 720 }, 'large'],
    [undefined, null],
  ])('a %o picture is drawn %s', (image, layout) => {
    expect(previewLayout(image)).toBe(layout);
  });

  it.each([
    ['https://example.com/a', 'https://example.com/a'],
    ['HTTPS://Example.com/a', 'https://Example.com/a'],
    ['javascript:alert(1)', null],
    ['data:text/html,x', null],
    ['file:///etc/passwd', null],
    [`${location.origin}/channels/g1/c1`, null],
    [`${location.origin}/u/76561198000000002`, null],
  ])('%s opens as %s', (url, expected) => {
    expect(previewAddress(url)).toBe(expected);
  });

  it.each([
    ['https://www.youtube.com/watch?v=1', true],
    ['https://m.youtube.com/watch?v=1', true],
    ['https://youtu.be/1', true],
    ['https://vimeo.com/1', true],
    ['https://notyoutube.com/1', false],
    ['https://youtube.com.example.ru/1', false],
  ])('%s is a video site: %s', (address, expected) => {
    expect(isVideoHost(address)).toBe(expected);
  });

  it('a large card of a video site has the play mark, names the host without www and opens apart', () => {
    const { container } = render(<LinkPreviewCard preview={{ url: 'https://www.youtube.com/watch?v=1', title: 'Ролик', description: 'Описание', image: { url: upload('a'), thumbUrl: upload('b'), width: 1280, height: 720 } }} />);
    const card = container.querySelector('a.link-card') as HTMLAnchorElement;
    expect(card.dataset.layout).toBe('large');
    expect(card.getAttribute('rel')).toBe('noreferrer noopener');
    expect(card.target).toBe('_blank');
    expect(container.querySelector('.link-card-play')).not.toBeNull();
    expect(screen.getByText('youtube.com')).toBeTruthy();
  });

  it('a thumbnail card shows no play mark, and an unsafe address draws no card at all', () => {
    const { container } = render(<LinkPreviewCard preview={{ url: 'https://youtu.be/1', title: 'Ролик', siteName: 'Видео', image: { url: upload('a'), thumbUrl: upload('b'), width: 200, height: 200 } }} />);
    expect(container.querySelector('.link-card')?.getAttribute('data-layout')).toBe('thumb');
    expect(container.querySelector('.link-card-play')).toBeNull();
    expect(screen.getByText('Видео')).toBeTruthy();
    cleanup();
    const unsafe = render(<LinkPreviewCard preview={{ url: 'javascript:alert(1)', title: 'x' }} />);
    expect(unsafe.container.innerHTML).toBe('');
  });
});

describe('profile links in a message', () => {
  const link = `${location.origin}/u/76561198000000002`;
  it.each([
    [`смотрите ${link}`, '76561198000000002'],
    [`${location.origin}/u/abc?x=1 и ${link}`, '76561198000000002'],
    [`||${link}||`, null],
    [`> ${link}`, null],
    [`<${link}>`, null],
    [`a${link}`, null],
    [`\`${link}\``, null],
    ['https://example.com/u/1', null],
  ])('%s gives %s', (content, id) => {
    expect(profileLinkIn(content)).toBe(id);
  });
});

describe('invite cards', () => {
  const group = { groupId: 'g1', groupName: null, groupIcon: null, code: 'abc', memberCount: 3 };
  it.each([
    ['a stranger', {}, [], 'Ссылка живёт 48 часов', 'Присоединиться'],
    ['a member', {}, [{ id: 'g1' }], 'Вы уже здесь', 'Открыть'],
    ['a stranger to a dead link', { dead: true }, [], 'Ссылка больше не работает', null],
    ['a member of a dead link', { dead: true }, [{ id: 'g1' }], 'Вы уже здесь', 'Открыть'],
  ])('a group card for %s', (_, extra, dms, foot, button) => {
    useApp.setState({ dms: dms as never });
    render(<InviteCard invite={{ ...group, ...extra }} />);
    expect(screen.getByText('Групповая переписка')).toBeTruthy();
    expect(screen.getByText('3 участника')).toBeTruthy();
    expect(screen.getByText(foot)).toBeTruthy();
    expect(screen.queryByRole('button', { name: button ?? 'Присоединиться' }) !== null).toBe(button !== null);
  });

  const server = { channelId: null, channelName: null, guildId: 's1', guildName: 'Северный клуб', guildIcon: 'javascript:alert(1)', code: 'xyz', memberCount: 21, online: 5, guildCreatedAt: '2024-03-10T00:00:00Z' };
  it('a server card offers the copy of its link to a reader of that very server', async () => {
    const write = vi.fn().mockResolvedValue(undefined);
    Object.assign(navigator, { clipboard: { writeText: write } });
    useApp.setState({ guilds: [{ id: 's1' }] as never, currentGuildId: 's1' });
    const { container } = render(<InviteCard invite={server} />);
    expect(screen.getByRole('button', { name: 'Профиль сервера Северный клуб' })).toBeTruthy();
    expect(screen.getByText('5 в сети')).toBeTruthy();
    expect(screen.getByText('21 участник')).toBeTruthy();
    expect(container.querySelector('img[src^="javascript"]')).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Скопировать приглашение' })));
    expect(write).toHaveBeenCalledWith(`${location.origin}/invite/xyz`);
    expect(screen.getByRole('button', { name: 'Скопировано' })).toBeTruthy();
  });

  it.each([
    ['a member elsewhere', [{ id: 's1' }], null, 'Перейти на сервер'],
    ['a stranger', [], null, 'Присоединиться'],
  ])('a server card for %s', (_, guilds, current, button) => {
    useApp.setState({ guilds: guilds as never, currentGuildId: current });
    render(<InviteCard invite={server} />);
    expect(screen.getByRole('button', { name: button })).toBeTruthy();
  });

  it.each([
    ['the card’s own badge, only the server kinds', { guildBadge: 'партнёр,команда' }, [], ['Партнёр']],
    ['the badge of a server the reader is in', {}, [{ id: 's1', badge: 'официальный' }], ['Официальный']],
    ['no badge', {}, [{ id: 's1' }], []],
  ])('a server card wears %s', (_, extra, guilds, names) => {
    useApp.setState({ guilds: guilds as never, currentGuildId: null });
    const { container } = render(<InviteCard invite={{ ...server, ...extra }} />);
    expect([...container.querySelectorAll('.badge-chip')].map((chip) => chip.getAttribute('aria-label'))).toEqual(names);
  });

  it('a dead server link tells a stranger to ask again and offers no way in', () => {
    render(<InviteCard invite={{ ...server, dead: true }} />);
    expect(screen.getByText('Ссылка больше не работает: срок истёк или приглашение отозвали. Попросите новое.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Присоединиться' })).toBeNull();
  });

  it('a voice room card counts who is in the room and tells a stranger they will be added', () => {
    useApp.setState({ voiceStates: { v1: [{ id: 'p1' }, { id: 'p2' }] } as never });
    render(<InviteCard invite={{ ...server, channelId: 'v1', channelName: 'Гостиная' }} />);
    expect(screen.getByText('Приглашение в канал')).toBeTruthy();
    expect(screen.getByText('2 в канале')).toBeTruthy();
    expect(screen.getByText('Тебя нет на этом сервере — добавим автоматически.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Присоединиться' })).toBeTruthy();
  });

  it('the founding date reads the short month and the year', () => {
    expect(foundedText('2024-03-10T00:00:00Z')).toBe('Дата основания: мар. 2024');
    expect(foundedText('нет')).toBeNull();
  });
});

describe('what bots add', () => {
  it('cards carry their stripe, title, description and fields; controls are disabled buttons with their labels', () => {
    const { container } = render(
      <>
        <BotCards cards={[{ title: 'Погода', description: 'Ясно', color: '#ff8800', fields: [{ name: 'Ветер', value: '3 м/с' }] }]} />
        <BotControlsAtRest components={[{ type: 'button', id: 'b1', label: 'Обновить', style: 'primary', disabled: false }]} />
      </>,
    );
    expect(container.querySelector('article.bot-card')?.getAttribute('style')).toContain('#ff8800');
    expect(container.querySelector('dt')?.textContent).toBe('Ветер');
    const button = container.querySelector('.bot-control') as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(button.textContent).toBe('Обновить');
  });
});

describe('a bot message for review', () => {
  const body = botMessageInput.parse({
    content: 'Прогноз',
    cards: [{ title: 'Суббота', color: '#f0a45c' }],
    components: [
      { type: 'button', id: 'refresh', label: 'Обновить', style: 'danger', disabled: true },
      { type: 'select', id: 'day', label: 'День', options: [{ label: 'Суббота', value: 'sat' }] },
      { type: 'form', id: 'ask', label: 'Спросить', fields: [{ id: 'city', label: 'Город', required: true }, { id: 'note', label: 'Заметка', maxLength: 40 }] },
    ],
  });

  it.each([
    [body.components[0], 'Кнопка: Обновить · отключена'],
    [{ ...body.components[0], disabled: false }, 'Кнопка: Обновить'],
    [body.components[1], 'Выбор: День'],
    [body.components[2], 'Форма: Спросить'],
  ])('%o reads %s', (component, summary) => {
    expect(controlSummary(component as (typeof body.components)[number])).toBe(summary);
  });

  it('spells out the sender, the colours, the ids, the style, the options and the fields, with nothing to press', () => {
    const { container } = render(<BotBodyReview viaWebhook displayName="Погодник" body={body} />);
    const text = container.textContent ?? '';
    for (const words of ['Через вебхук', 'Погодник', 'Прогноз', 'Цвет: #f0a45c', 'ID элемента: refresh', 'Оформление: Опасное действие', 'Суббота · значение sat', 'ID: city', 'Обязательное поле, до 200 символов.', 'Необязательное поле, до 40 символов.']) {
      expect(text).toContain(words);
    }
    expect(container.querySelectorAll('button, input, select, a[href]')).toHaveLength(0);
    cleanup();
    render(<BotBodyReview viaWebhook={false} displayName="Погодник" body={body} />);
    expect(screen.getByText('Бот')).toBeTruthy();
  });
});

describe('the forwarded source time', () => {
  const now = new Date('2026-12-16T12:00:00');
  it.each([
    ['2026-12-05T14:03:00', '5 декабря, 14:03'],
    ['2025-01-02T09:07:00', '2 января 2025, 09:07'],
    ['нет', null],
  ])('%s reads %s', (at, label) => {
    expect(forwardedTimeLabel(at, now)).toBe(label);
  });
});

describe('music previews', () => {
  const music = { url: 'https://vorla.ru/track/abcdefghijk', title: 'Песня', description: 'Исполнитель' };
  it('a card of the music service names the kind and opens the item there', async () => {
    const { container } = render(<PreviewBlock preview={{ ...music, music: { via: 'vorla', kind: 'track', id: 'abcdefghijk' } }} />);
    expect(container.querySelector('.sr-only')?.textContent).toBe('Музыка через Vorla: Песня — Исполнитель');
    expect(await screen.findByText('Трек', {}, { timeout: 10_000 })).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Открыть «Песня» в Vorla' }).getAttribute('href')).toBe('https://vorla.ru/track/abcdefghijk');
  });

  it('a card that cannot draw falls back to the plain link card', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { container } = render(<PreviewBlock preview={{ ...music, music: { via: 'vorla', kind: 'track', id: 'short' } }} />);
    await screen.findByText('vorla.ru', {}, { timeout: 10_000 });
    expect(container.querySelector('a.link-card')).not.toBeNull();
    expect(container.querySelector('.vorla-card')).toBeNull();
  });
});
