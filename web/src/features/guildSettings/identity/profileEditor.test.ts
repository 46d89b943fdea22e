import { beforeEach, describe, expect, it, vi } from 'vitest';
import { scripted } from '../../../services/api/scriptedRequestForTests';
import { createProfileEditor, repeatedTrait } from './profileEditor';

const fields = { description: '', traits: [], bannerColor: null, banner: null, animatedBanner: null, inviteSplash: null, private: true };
const receipt = (revision: number, change: Record<string, unknown> = {}) => ({ profile: { ...fields, ...change, guildId: 'g1', revision }, owner: true });
const editor = (level = 'буст 1') => createProfileEditor('g1', scripted.request, () => true, () => level);
const writes = () => scripted.sent.filter((sent) => sent.method === 'PATCH').length;

beforeEach(() => {
  scripted.clear();
  scripted.answer('GET /api/guilds/g1/settings/profile', { status: 200, body: receipt(3) });
});

describe('the profile page', () => {
  it('settles a lost save by the resolve and takes the saved profile without a second write', async () => {
    const page = editor();
    await page.load();
    page.edit({ description: 'Кино по пятницам' });
    expect(await page.save()).toBe(false);
    expect(page.getState().error).toBe('Исход сохранения неизвестен. Проверьте сохранение перед повторной записью.');
    page.edit({ description: 'другое' });
    expect(page.getState().draft.description).toBe('Кино по пятницам');
    scripted.answer('POST /api/guilds/g1/profile/resolve', { status: 200, body: { ...receipt(4, { description: 'Кино по пятницам' }), retiredRevision: 3 } });
    await page.load('verify');
    expect(scripted.sent.at(-1)).toMatchObject({ method: 'POST', body: { expectedRevision: 3 } });
    expect(page.getState()).toMatchObject({ pending: null, review: false, draft: { description: 'Кино по пятницам' } });
    expect(writes()).toBe(1);
  });

  it('keeps the draft and shows the saved version when another manager saved first', async () => {
    scripted.answer('PATCH /api/guilds/g1/profile', { status: 409, body: { error: 'guild-profile-conflict', ...receipt(4, { traits: ['Турниры'] }) } });
    const page = editor();
    await page.load();
    page.edit({ traits: ['Рейды'] });
    await page.save();
    expect(page.getState()).toMatchObject({ review: true, pending: null, draft: { traits: ['Рейды'] }, error: 'Другой управляющий изменил профиль. Загрузите актуальную версию — ваш черновик сохранён.' });
    expect(page.getState().receipt?.profile.revision).toBe(4);
  });

  it('uploads the invite background at the first level and refuses the banner before sending', async () => {
    const media = { guildId: 'g1', kind: 'inviteSplash', url: `/uploads/${'a'.repeat(32)}.webp`, thumbUrl: `/uploads/${'a'.repeat(32)}_t.webp`, width: 1920, height: 1080, bytes: 3 };
    const page = editor('буст 1');
    await page.load();
    await page.choose('banner', new Blob(['x']));
    expect(page.getState().pictureError).toBe('Загрузка этого оформления сейчас недоступна.');
    expect(scripted.sent.some((sent) => sent.path.includes('/images/banner'))).toBe(false);
    vi.spyOn(crypto, 'randomUUID').mockReturnValue('0123abcd-0123-4567-89ab-0123456789ab');
    const nonce = '0123abcd0123456789ab0123456789ab';
    scripted.answer(`POST /api/guilds/g1/profile/images/inviteSplash?nonce=${nonce}`, { status: 200, body: { ...media, nonce } });
    await page.choose('inviteSplash', new Blob(['x']));
    expect(page.getState().draft.inviteSplash).toBe(media.url);
    vi.restoreAllMocks();
  });

  it('keeps an upload whose answer was lost and checks it again under the same nonce', async () => {
    const page = editor('буст 2');
    await page.load();
    await page.choose('banner', new Blob(['x']));
    expect(page.getState().pictureError).toBe('Результат загрузки неизвестен. Повторите эту загрузку для проверки той же квитанции.');
    await page.checkUpload();
    const paths = scripted.sent.filter((sent) => sent.method === 'POST').map((sent) => sent.path);
    expect(paths).toHaveLength(2);
    expect(paths[0]).toBe(paths[1]);
  });

  it.each([
    [['Рейды', ' Рейды '], 'Рейды'],
    [['Рейды', 'рейды'], null],
    [['', '  ', 'Турниры'], null],
  ])('repeats in %j: %j', (traits, repeated) => {
    expect(repeatedTrait(traits)).toBe(repeated);
  });
});
