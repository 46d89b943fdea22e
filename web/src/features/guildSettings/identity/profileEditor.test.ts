import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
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

  describe('a banner with its animation', () => {
    const hex = (n: number) => n.toString(16).padStart(32, '0');
    const media = (kind: string, nonce: string, n: number, size = { width: 1920, height: 1080 }) => ({ guildId: 'g1', nonce, kind, url: `/uploads/${hex(n)}.webp`, thumbUrl: `/uploads/${hex(n)}_t.webp`, ...size, bytes: 3 });
    let nonces: string[];
    beforeEach(() => {
      let n = 0;
      nonces = [];
      vi.spyOn(crypto, 'randomUUID').mockImplementation(() => {
        n += 1;
        const id = `${hex(n).slice(0, 8)}-0000-4000-8000-${hex(n).slice(20)}`;
        nonces.push(id.replaceAll('-', ''));
        return id as `${string}-${string}-${string}-${string}-${string}`;
      });
    });
    afterEach(() => vi.restoreAllMocks());
    const answerBoth = () => {
      const [moving, still] = nonces;
      scripted.answer(`POST /api/guilds/g1/profile/images/banner?nonce=${still}`, { status: 200, body: media('banner', still, 1) });
      scripted.answer(`POST /api/guilds/g1/profile/images/animatedBanner?nonce=${moving}&frame=0,125000,1000000,750000`, { status: 200, body: media('animatedBanner', moving, 2, { width: 960, height: 540 }) });
    };

    it('sends the still first, then the animation cut by its frame, and keeps both in the draft', async () => {
      const page = editor('буст 3');
      await page.load();
      await page.choose('banner', new Blob(['still']), { file: new Blob(['moving']), frame: '0,125000,1000000,750000' });
      expect(page.getState().animation).not.toBeNull();
      answerBoth();
      await page.checkUpload();
      const posts = scripted.sent.filter((sent) => sent.method === 'POST').map((sent) => sent.path.split('?')[0].split('/').at(-1));
      expect(posts).toEqual(['banner', 'banner', 'animatedBanner']);
      expect(page.getState()).toMatchObject({ animation: null, picture: null, pictureError: null, draft: { banner: `/uploads/${hex(1)}.webp`, animatedBanner: `/uploads/${hex(2)}.webp` } });
    });

    it('keeps the confirmed still when the animation is no longer open, and sends no animation', async () => {
      let level = 'буст 3';
      const page = createProfileEditor('g1', scripted.request, () => true, () => level);
      await page.load();
      await page.choose('banner', new Blob(['still']), { file: new Blob(['moving']), frame: '0,125000,1000000,750000' });
      answerBoth();
      level = 'буст 2';
      await page.checkUpload();
      expect(page.getState()).toMatchObject({ animation: null, pictureError: 'Анимация сейчас недоступна. Подтверждённый постер сохранён в черновике.', draft: { banner: `/uploads/${hex(1)}.webp`, animatedBanner: null } });
      expect(scripted.sent.some((sent) => sent.path.includes('animatedBanner'))).toBe(false);
    });

    it('does not send a receipt older than 24 hours again, and offers to put it aside', async () => {
      let clock = Date.parse('2026-12-01T10:00:00Z');
      const page = createProfileEditor('g1', scripted.request, () => true, () => 'буст 2', () => clock);
      await page.load();
      await page.choose('banner', new Blob(['still']));
      clock += 24 * 60 * 60 * 1000;
      await page.checkUpload();
      expect(scripted.sent.filter((sent) => sent.method === 'POST')).toHaveLength(2);
      clock += 1;
      await page.checkUpload();
      expect(scripted.sent.filter((sent) => sent.method === 'POST')).toHaveLength(2);
      expect(page.getState()).toMatchObject({ pictureError: 'Срок проверки квитанции истёк. Отложите проверку и выберите изображение заново.', picture: { kind: 'banner' } });
      page.putAside();
      expect(page.getState()).toMatchObject({ picture: null, pictureError: 'Проверка отложена. Изображение пока не применено к профилю.' });
    });
  });

  it.each([
    [['Рейды', ' Рейды '], 'Рейды'],
    [['Рейды', 'рейды'], null],
    [['', '  ', 'Турниры'], null],
  ])('repeats in %j: %j', (traits, repeated) => {
    expect(repeatedTrait(traits)).toBe(repeated);
  });
});
