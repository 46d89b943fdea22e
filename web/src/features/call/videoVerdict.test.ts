import { describe, expect, it } from 'vitest';
import { sharerVerdict, videoNote, type ReceiveVerdict } from './videoVerdict';

const network: ReceiveVerdict = { вид: 'сеть', слова: 'Вера: картинка замирает (40 % времени): до вас не доезжает 3,0 % пакетов — это сеть.' };
const unnamed: ReceiveVerdict = { вид: 'машина', слова: 'Картинка замирает (20 % времени): раскодирование кадра занимает 30 мс из 33 доступных.' };
const stopped: ReceiveVerdict = { вид: 'не-идёт', слова: 'Вера: картинка не приходит.' };

describe('the sharer-side verdict', () => {
  it.each<[string, string | null, string | null, ReceiveVerdict | null, string, string]>([
    ['cpu, viewer fine', 'cpu', 'Вера', null, 'Вера: не хватает мощности процессора. У вас приём в порядке — можно попросить понизить качество показа', 'theirs'],
    ['cpu in software, viewer fine', 'cpu/sw', 'Вера', stopped, 'Вера: не хватает мощности процессора, а видеокарта показ не кодирует. У вас приём в порядке — можно попросить понизить качество показа', 'theirs'],
    ['cpu, viewer network too', 'cpu', 'Вера', network, 'Вера: не хватает мощности процессора. И у вас при этом картинка замирает (40 % времени): до вас не доезжает 3,0 % пакетов — это сеть.', 'both'],
    ['bandwidth, viewer fine', 'bandwidth', 'Вера', null, 'Вера: не хватает скорости отдачи — у вас приём в порядке', 'theirs'],
    ['bandwidth, unnamed sharer, viewer machine', 'bandwidth/sw', null, unnamed, 'автор показа: не хватает скорости отдачи. И у вас при этом картинка замирает (20 % времени): раскодирование кадра занимает 30 мс из 33 доступных.', 'both'],
    ['other', 'other', 'Вера', network, 'Вера: показ упёрся, но браузер не сказал во что', 'theirs'],
    ['no limit, viewer trouble', null, 'Вера', network, `${network.слова} У показывающего запас есть — дело на вашей стороне`, 'yours'],
    ['no limit, nothing wrong', '', 'Вера', stopped, 'Беды не видно: у показывающего запас есть, приём без замираний', 'nobody'],
  ])('%s', (_, limit, sharer, receive, text, side) => {
    expect(sharerVerdict(limit, sharer, receive)).toEqual({ text, side });
  });
});

describe('the popup video line', () => {
  const me = { identity: 'me', sharingScreen: true, isLocal: true };
  const vera = { identity: 'vera', sharingScreen: true, isLocal: false, sharePinch: 'bandwidth' };
  const names = (identity: string) => (identity === 'vera' ? 'Вера' : null);

  it.each<[string, object[], unknown, { text: string; mark: string } | null]>([
    ['the remote sharer is judged, not the user sharing', [me, vera], null, { text: 'Вера: не хватает скорости отдачи — у вас приём в порядке', mark: 'машина' }],
    ['trouble on both sides reads as the network', [vera], network, { text: expect.stringContaining('И у вас при этом') as unknown as string, mark: 'сеть' }],
    ['a sharer with room to spare and a clean picture says nothing', [{ ...vera, sharePinch: null }], null, null],
    ['without a sharer the received picture speaks', [me], unnamed, { text: unnamed.слова, mark: 'машина' }],
    ['a silent verdict stays silent', [], { вид: 'молчим', слова: '' }, null],
    ['a malformed read-out is ignored', [], { вид: 5 }, null],
  ])('%s', (_, participants, received, want) => {
    expect(videoNote(participants as never, received, names)).toEqual(want);
  });
});
