import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { InlinePreview, Markdown, safeHref, type ChannelLookup, type MentionContext } from '.';
import { guildEmojiMap } from './customEmoji';
import { shownAddress } from './links';
import { linkHref } from '../../../shared/text';
import { MessageContent } from '../rows/MessageContent';

afterEach(() => {
  cleanup();
  delete window.__QUORIN_INTERNALS__;
});

const body = (content: string, props: Partial<Parameters<typeof Markdown>[0]> = {}) => render(<Markdown content={content} {...props} />).container;

describe('markdown safety', () => {
  it.each([
    ['<img src=x onerror=alert(1)>', 'img'],
    ['<script>alert(1)</script>', 'script'],
    ['<a href="javascript:alert(1)">x</a>', 'a'],
  ])('%s is shown as text', (content, tag) => {
    const view = body(content);
    expect(view.querySelector(tag)).toBeNull();
    expect(view.textContent).toBe(content);
  });

  it.each([
    'javascript:alert(1)',
    'JavaScript:alert(1)',
    'file:///etc/passwd',
    'vbscript:msgbox(1)',
    'data:text/html,<b>x</b>',
    'quoval://open',
    '//evil.example/x',
    'java\tscript:alert(1)',
  ])('%s never becomes an anchor nor an address to open', (address) => {
    expect(safeHref(address)).toBeNull();
    const view = body(`смотрите ${address} тут`);
    expect(view.querySelector('a')).toBeNull();
  });

  it.each([
    ['https://example.org/a?b=1', 'https://example.org/a?b=1'],
    ['HTTPS://Example.org/A', 'https://Example.org/A'],
    ['Http://example.org', 'http://example.org'],
    ['/uploads/0123456789abcdef0123456789abcdef.png', '/uploads/0123456789abcdef0123456789abcdef.png'],
    ['https://', null],
  ])('%s may be carried as %s', (address, expected) => {
    expect(safeHref(address)).toBe(expected);
  });

  it('draws links with rel and target, and keeps a quote inside one attribute', () => {
    const view = body('раз http://a"onmouseover=alert(1) два www.example.org');
    const anchors = [...view.querySelectorAll('a')];
    expect(anchors).toHaveLength(2);
    for (const anchor of anchors) {
      expect(anchor.getAttribute('rel')).toBe('noreferrer noopener');
      expect(anchor.getAttribute('target')).toBe('_blank');
      expect(anchor.getAttributeNames().sort()).toEqual(['class', 'dir', 'href', 'rel', 'target']);
    }
    expect(anchors[0].getAttribute('href')).toBe('http://a"onmouseover=alert(1');
    expect(anchors[1].getAttribute('href')).toBe('https://www.example.org');
  });

  it('opens an upper-case scheme in the shell with the scheme lower-cased', () => {
    const emit = vi.fn();
    window.__QUORIN_INTERNALS__ = { invoke: vi.fn(), listen: vi.fn(), emit };
    const view = body('HTTPS://example.org/Путь');
    const anchor = view.querySelector('a') as HTMLAnchorElement;
    expect(anchor.textContent).toBe('HTTPS://example.org/Путь');
    expect(fireEvent.click(anchor)).toBe(false);
    expect(emit).toHaveBeenCalledWith('open-external', 'https://example.org/Путь');
  });

  it('reveals a spoiler on click without the click reaching the row', () => {
    const row = vi.fn();
    render(
      <div onClick={row}>
        <Markdown content="ответ: ||тайна|| конец" />
      </div>,
    );
    const spoiler = screen.getByRole('button', { name: 'Показать скрытый текст' });
    fireEvent.click(spoiler);
    expect(row).not.toHaveBeenCalled();
    expect(screen.queryByRole('button', { name: 'Показать скрытый текст' })).toBeNull();
    const open = document.querySelector('.md-spoiler.open') as HTMLElement;
    expect(open.textContent).toBe('тайна');
    expect(open.hasAttribute('tabindex')).toBe(false);
  });

  it('a spoiler in a preview is never revealed', () => {
    render(<InlinePreview text={'||тайна||\nи ещё'} />);
    const hidden = screen.getByRole('img', { name: 'скрытый текст' });
    fireEvent.click(hidden);
    expect(document.body.textContent).not.toContain('тайна');
    expect(document.body.textContent).toContain('и ещё');
  });
});

const channels = (onOpen = vi.fn()): ChannelLookup => ({
  byName: new Map([
    ['общий', 'chan0001'],
    ['голос', 'chan0002'],
  ]),
  byId: new Map([
    ['chan0001', { имя: 'общий', тип: 'text' }],
    ['chan0002', { имя: 'голос', тип: 'voice' }],
  ]),
  чужие: new Map([['chan0009', { имя: 'новости', тип: 'text', сервер: 'Соседи' }]]),
  onOpen,
});

describe('channel references', () => {
  it.each([
    ['<#chan0001>', '#общий'],
    ['<#chan0002>', '🔊голос'],
    ['<#chan0009>', 'Соседи › #новости'],
    ['<#unknown99>', '#недоступен'],
    ['в #Общий!', 'в #общий!'],
    ['в #общий-2', 'в #общий-2'],
  ])('%s reads %s', (content, text) => {
    expect(body(content, { channels: channels() }).textContent).toBe(text);
  });

  it('an unknown token is labelled and explained; a known chip opens its channel', () => {
    const onOpen = vi.fn();
    body('<#nothere1> и <#chan0001>', { channels: channels(onOpen) });
    const gone = screen.getByLabelText('Канал недоступен');
    expect(gone.getAttribute('title')).toBe('Канал удалён или у вас нет к нему доступа');
    fireEvent.click(screen.getByRole('button', { name: '#общий' }));
    expect(onOpen).toHaveBeenCalledWith('chan0001');
  });

  it('a link to a known channel is its chip, a link to a message the message chip', () => {
    const origin = location.origin;
    const view = body(`${origin}/channels/g1/chan0001 и ${origin}/channels/g1/chan0001/m12345`, { channels: channels() });
    expect(view.querySelector('[data-channel="chan0001"]')?.textContent).toBe('#общий');
    const message = screen.getByRole('link', { name: 'Перейти к сообщению' });
    expect(message.textContent).toBe('Сообщение');
    expect(message.hasAttribute('target')).toBe(false);
  });
});

describe('mentions', () => {
  const context = (extra: Partial<MentionContext> = {}): MentionContext => ({
    entries: [
      { id: 'u1', name: 'Анна' },
      { id: 'u2', name: 'Анна Мария' },
      { id: 'role:r1', name: 'модеры', color: '#ff0000' },
      { id: 'role:r2', name: 'Анна' },
    ],
    everyone: false,
    me: new Set(['u2']),
    ...extra,
  });
  const classes = (content: string, extra?: Partial<MentionContext>) =>
    [...body(content, { mentions: context(extra) }).querySelectorAll('.mention')].map((node) => `${node.textContent}|${node.className}`);

  it.each([
    ['привет @Анна', ['@Анна|mention mention-user']],
    ['@Анна Мария тут', ['@Анна Мария|mention mention-self mention-user']],
    ['почта anna@Анна', []],
    ['@Аннушка', []],
    ['@модеры', ['@модеры|mention mention-role']],
    ['@everyone', []],
  ])('%s', (content, expected) => {
    expect(classes(content)).toEqual(expected);
  });

  it('everyone is a self mention only for those it addresses', () => {
    expect(classes('@everyone', { everyone: true })).toEqual(['@everyone|mention']);
    expect(classes('@everyone', { everyone: true, me: new Set(['everyone']) })).toEqual(['@everyone|mention mention-self']);
  });

  it('a mention inside a link stays part of the link; an openable one opens on Enter', () => {
    const onOpen = vi.fn();
    const view = body('https://example.org/@Анна и @Анна', { mentions: context({ onOpen }) });
    expect(view.querySelector('a')?.textContent).toBe('https://example.org/@Анна');
    const mention = screen.getByRole('button', { name: '@Анна' });
    expect(mention.className).toContain('mention-open');
    fireEvent.keyDown(mention, { key: 'Enter' });
    expect(onOpen).toHaveBeenCalledWith('u1');
  });
});

describe('formatting and emoji', () => {
  it('draws markup as elements and quotes as blocks', () => {
    const view = body('> **жирно** и *курсив*\n`код` ~~нет~~ __под__\n```\nблок\n```');
    expect(view.querySelector('.md-quote strong')?.textContent).toBe('жирно');
    expect(view.querySelector('.md-quote em')?.textContent).toBe('курсив');
    expect(view.querySelector('.md-code')?.textContent).toBe('код');
    expect(view.querySelector('s')?.textContent).toBe('нет');
    expect(view.querySelector('u')?.textContent).toBe('под');
    expect(view.querySelector('.md-pre code')?.textContent).toContain('блок');
  });

  it('custom emoji: own tokens, guild words, frozen and unknown names', () => {
    const guild = guildEmojiMap([
      { name: 'кот', url: 'https://cdn.example/cat.png' },
      { name: 'old_one', url: 'https://cdn.example/old.png', frozen: true },
      { name: 'evil', url: 'javascript:alert(1)' },
    ]);
    const emojis = { abcdef123: { name: 'wave', url: '/m/0123456789abcdef0123456789abcdef.webp' } };
    const view = body('<:wave:abcdef123> :old_one: :nobody: <:gone:zzzzzzzz1> :evil:', { guildEmoji: guild, emojis });
    const pictures = [...view.querySelectorAll('img')].map((img) => img.getAttribute('alt'));
    expect(pictures).toEqual([':wave:', ':old_one: — заморожен']);
    expect(view.querySelector('.cemoji-frozen')?.getAttribute('title')).toBe(
      ':old_one: · Заморожен: серверу не хватает бустов. Вернётся вместе со ступенью.',
    );
    expect(view.textContent).toContain(':nobody:');
    expect(view.textContent).toContain(':gone:');
    expect(view.textContent).toContain(':evil:');
  });

  it('previews on one line within the budget, with addresses tinted', () => {
    const { container } = render(<InlinePreview text={'первая\n  вторая https://example.org **жир**'} limit={31} />);
    expect(container.textContent).toBe('первая вторая https://example.o…');
    expect(container.querySelector('.md-link-tint')?.textContent).toBe('https://example.o');
    expect(container.querySelector('a')).toBeNull();
  });
});

describe('direction controls around links', () => {
  it('a right-to-left override before a link leaves the link isolated left to right, showing what it opens', () => {
    const view = body('смотрите \u202Ehttps://evil.test/moc.elgoog');
    const link = view.querySelector('a')!;
    expect(link.getAttribute('dir')).toBe('ltr');
    expect(new URL(link.href).host).toBe('evil.test');
    expect(link.textContent).toBe('https://evil.test/moc.elgoog');
  });

  it.each([
    ['https://evil.test/\u202Egnp.exe', 'https://evil.test/gnp.exe'],
    ['https://gооgle.com/вход', 'https://xn--ggle-55da.com/вход'],
    ['www.gооgle.com', 'www.xn--ggle-55da.com'],
    ['HTTPS://Example.COM/a', 'HTTPS://example.com/a'],
  ])('%s shows as %s', (written, shown) => expect(shownAddress(written, linkHref(written))).toBe(shown));

  it('a message text takes its own direction, isolated from the rows around it', () => {
    const { container } = render(<MessageContent text={'\u202Eтекст'} />);
    expect(container.querySelector('.msg-text')?.getAttribute('dir')).toBe('auto');
  });
});
