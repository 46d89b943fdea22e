import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EmojiPicker } from './EmojiPicker';
import { favouriteEmoji, recentEmoji, rememberEmoji } from './emojiMemory';
import { loadEmojiSet } from './emojiSet';
import type { PickerCustomEmoji } from './pickerSections';
import { useEmojiCatalogue, type EmojiCatalogueState } from '../../../store/chat/emojiCatalogue';

const party = (frozen: boolean): PickerCustomEmoji => ({ id: 'e1', name: 'party_cat', url: '/uploads/e1.webp', frozen });

async function open(props: { custom?: PickerCustomEmoji[]; onPick?: (code: string) => void; otherServers?: boolean } = {}) {
  await loadEmojiSet();
  const onPick = props.onPick ?? vi.fn();
  const view = render(<EmojiPicker at={{ x: 10, y: 10 }} guildName="Клуб" guildId="g-open" custom={props.custom} otherServers={props.otherServers} onPick={onPick} onClose={vi.fn()} />);
  await act(async () => undefined);
  return { ...view, onPick };
}
const section = (name: string) => screen.getByRole('region', { name });
const cells = (name: string) => within(section(name)).queryAllByRole('button', { name: /^:/ }).map((cell) => cell.getAttribute('aria-label'));

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe('emoji picker', () => {
  it('a 17th recent drops the oldest; a re-pick moves to the front only after reopening', async () => {
    const set = await loadEmojiSet();
    const seventeen = set.ВСЕ.slice(0, 17);
    for (const entry of seventeen.slice(0, 16)) rememberEmoji(entry.e);
    const first = await open();
    fireEvent.click(within(section('Лица и жесты')).getByRole('button', { name: `:${seventeen[16].n}:` }));
    first.unmount();
    expect(recentEmoji()).toEqual(seventeen.slice(1).reverse().map((entry) => entry.e));

    const { onPick, unmount } = await open();
    const shown = cells('Часто используемые');
    expect(shown).toHaveLength(16);
    fireEvent.click(within(section('Часто используемые')).getByRole('button', { name: shown.at(-1)! }));
    expect(onPick).toHaveBeenCalledWith(seventeen[1].e);
    expect(cells('Часто используемые')).toEqual(shown);
    unmount();
    await open();
    expect(cells('Часто используемые')[0]).toBe(`:${seventeen[1].n}:`);
  });

  it('right click toggles a favourite; a favourite that froze leaves "Избранное" for the frozen heading', async () => {
    const first = await open({ custom: [party(false)] });
    fireEvent.contextMenu(within(section('Клуб')).getByRole('button', { name: ':party_cat:' }));
    expect(favouriteEmoji()).toEqual([':party_cat:']);
    expect(cells('Избранное')).toEqual([':party_cat:']);
    first.unmount();

    await open({ custom: [party(true)] });
    expect(screen.queryByRole('region', { name: 'Избранное' })).toBeNull();
    expect(cells('Заморожено — вернётся с бустом')).toEqual([':party_cat:']);
    expect(within(section('Заморожено — вернётся с бустом')).getByRole('button').getAttribute('data-tip')).toBe(':party_cat: · заморожен — серверу не хватает бустов');
  });

  it('a Russian keyword search lists its emoji under "Найдено"; a miss says so', async () => {
    await open({ custom: [party(false)] });
    const search = screen.getByRole('searchbox', { name: 'Поиск эмодзи' });
    fireEvent.change(search, { target: { value: 'спасибо' } });
    expect(cells('Найдено')).toContain(':pray:');
    expect(screen.queryByRole('region', { name: 'Клуб' })).toBeNull();
    fireEvent.change(search, { target: { value: 'party' } });
    expect(cells('Этот сервер')).toEqual([':party_cat:']);
    fireEvent.change(search, { target: { value: 'щщщщ' } });
    expect(screen.getByText('Ничего не нашлось')).toBeTruthy();
  });

  it('a pick sends the code and a frozen one does not', async () => {
    const { onPick } = await open({ custom: [party(true)] });
    fireEvent.click(within(section('Заморожено — вернётся с бустом')).getByRole('button', { name: ':party_cat:' }));
    expect(onPick).not.toHaveBeenCalled();
    fireEvent.click(within(section('Символы')).getAllByRole('button', { name: /^:/ })[0]);
    expect(onPick).toHaveBeenCalledTimes(1);
  });
});

describe('other servers\' emoji', () => {
  const POPCORN = '<:popcorn:abcdefgh12>';
  const catalogue = (внешние = true, emoji = [{ id: 'abcdefgh12', name: 'popcorn', url: '/uploads/p.webp' }]): EmojiCatalogueState => ({
    серверы: [
      { guildId: 'g-open', guildName: 'Клуб', icon: null, emoji: [{ id: 'openopen01', name: 'party_cat', url: '/uploads/e1.webp' }] },
      { guildId: 'g2', guildName: 'Кино', icon: null, emoji },
    ],
    внешние,
  });
  /** The catalogue answers each load with the next of `answers` (null: the load failed). */
  const answering = (...answers: (EmojiCatalogueState | null)[]) => {
    const load = vi.fn(async () => {
      const next = answers.length > 1 ? answers.shift()! : answers[0];
      if (next) useEmojiCatalogue.setState({ catalogue: next });
      return next;
    });
    useEmojiCatalogue.setState({ catalogue: null, загрузить: load });
    return load;
  };

  it('get a section per server but the open one, a search group, and remembered picks only while the catalogue knows them', async () => {
    answering(catalogue());
    rememberEmoji(POPCORN);
    rememberEmoji('<:gone:zzzzzzzz99>');
    const { onPick } = await open({ custom: [party(false)], otherServers: true });
    expect(cells('Кино')).toEqual([':popcorn:']);
    expect(cells('Часто используемые')).toEqual([':popcorn:']);
    expect(screen.getAllByRole('region', { name: 'Клуб' })).toHaveLength(1);
    fireEvent.change(screen.getByRole('searchbox', { name: 'Поиск эмодзи' }), { target: { value: 'pop' } });
    expect(cells('Другие серверы')).toEqual([':popcorn:']);
    fireEvent.click(within(section('Другие серверы')).getByRole('button', { name: ':popcorn:' }));
    expect(onPick).toHaveBeenCalledWith(POPCORN);
  });

  it('are left out unless the picker asks for them', async () => {
    const load = answering(catalogue());
    await open();
    expect(load).not.toHaveBeenCalled();
    expect(screen.queryByRole('region', { name: 'Кино' })).toBeNull();
  });

  it('a failed load says so and its retry brings them', async () => {
    const load = answering(null, catalogue());
    await open({ otherServers: true });
    expect(screen.getByRole('alert').textContent).toContain('Эмодзи других серверов не загрузились.');
    fireEvent.click(screen.getByRole('button', { name: 'Повторить загрузку эмодзи других серверов' }));
    await act(async () => undefined);
    expect(load).toHaveBeenLastCalledWith(true);
    expect(cells('Кино')).toEqual([':popcorn:']);
  });

  it.each([
    ['an account without the subscription', catalogue(false), 'Эмодзи других серверов — с подпиской.'],
    ['other servers without emoji', catalogue(true, []), 'На других ваших серверах пока нет доступных эмодзи.'],
  ])('%s sees one line instead', async (_, answer, line) => {
    answering(answer);
    await open({ otherServers: true });
    expect(screen.getByText(line, { exact: false })).toBeTruthy();
    expect(screen.queryByRole('region', { name: 'Кино' })).toBeNull();
  });
});
