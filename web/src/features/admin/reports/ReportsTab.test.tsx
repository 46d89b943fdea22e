import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { consoleScreenHooks, consoleService } from '../adminTestFetch';
import { ReportsTab } from './ReportsTab';

consoleScreenHooks();
afterEach(() => void vi.useRealTimers());

const PICTURE = { url: '/m/0123456789abcdef0123456789abcdef.webp?e=1&s=a', thumbUrl: '/m/0123456789abcdef0123456789abcdef.webp?e=1&s=a', width: 40, height: 30, name: '<img src=x onerror=alert(1)>.webp' };
const report = (id: string, extra: Record<string, unknown> = {}) => ({
  id,
  status: 'pending',
  targetType: 'message',
  targetId: `m-${id}`,
  reason: 'spam',
  createdAt: '2026-12-01T10:00:00.000Z',
  subjectLabel: 'Алиса',
  subjectImages: [],
  reportedUserId: '76561198000000002',
  reportedUserAvatar: null,
  reportedUserBadge: null,
  context: '#общий · Курилка',
  reporterId: '76561198000000003',
  reporterName: 'Борис',
  reporterReviewed: 0,
  reporterUpheld: 0,
  messageContent: '<b>жирный</b>',
  attachments: [],
  details: null,
  reviewerName: null,
  ...extra,
});
const page = (...items: unknown[]) => ({ status: 200, body: { items } });
const reads = (calls: { url: string }[]) => calls.filter((call) => call.url === '/api/admin/reports?status=pending').length;

describe('the reports tab', () => {
  it('reads a report with its labels, and markup in it stays text', async () => {
    const { answers } = consoleService();
    answers['GET /api/admin/reports?status=pending'] = () => page(report('r1', { reason: 'nonsense', reporterReviewed: 10, reporterUpheld: 1 }));
    render(<ReportsTab />);
    const row = (await screen.findByText('<b>жирный</b>')).closest('li') as HTMLElement;
    expect(row.querySelector('b')).toBeNull();
    for (const text of ['Сообщение', 'Другая причина', /#общий · Курилка · автор жалобы: Борис/, /жалобы редко подтверждаются · 1 из 10/]) expect(within(row).getByText(text)).toBeTruthy();
  });

  it('shows the evidence until its time runs out, then only the note; «Обновить вложения» reads fresh addresses', async () => {
    vi.useFakeTimers();
    const { answers, calls } = consoleService();
    const fresh = { ...PICTURE, url: PICTURE.url.replace('e=1', 'e=2'), thumbUrl: PICTURE.url.replace('e=1', 'e=2') };
    answers['GET /api/admin/reports?status=pending'] = () => page(report('r1', { attachments: [{ ...PICTURE, evidenceTtlMs: 60_000 }, { url: '/uploads/0123456789abcdef0123456789abcdef.f.zip', thumbUrl: '', width: 1, height: 1, kind: 'file', name: 'архив.zip', evidenceTtlMs: 90_000 }] }));
    render(<ReportsTab />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    const list = screen.getByRole('list', { name: 'Вложения' });
    expect(within(list).getByRole('button', { name: `Открыть вложение ${PICTURE.name}` }).querySelector('img')?.getAttribute('src')).toBe(PICTURE.url);
    expect(within(list).getByText('архив.zip')).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(59_000));
    expect(screen.queryByText('Срок доступа к вложениям истёк.', { exact: false })).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(screen.getByText('Срок доступа к вложениям истёк.', { exact: false })).toBeTruthy();
    expect(screen.queryByRole('list', { name: 'Вложения' })).toBeNull();

    answers['GET /api/admin/reports?status=pending'] = () => page(report('r1', { attachments: [{ ...fresh, evidenceExpiresAt: Date.now() + 60_000 }] }));
    fireEvent.click(screen.getByRole('button', { name: 'Обновить вложения' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(reads(calls)).toBe(2);
    expect(screen.getByRole('button', { name: `Открыть вложение ${PICTURE.name}` }).querySelector('img')?.getAttribute('src')).toBe(fresh.url);
  });

  it.each([
    ['no time left', { evidenceTtlMs: 0 }, true],
    ['an instant already past', { evidenceExpiresAt: 1 }, true],
    ['no time given', {}, false],
  ])('evidence with %s shows the expiry note at once: %s', async (_, times, expired) => {
    const { answers } = consoleService();
    answers['GET /api/admin/reports?status=pending'] = () => page(report('r1', { attachments: [{ ...PICTURE, ...times }] }));
    render(<ReportsTab />);
    await screen.findByText('<b>жирный</b>');
    expect(screen.queryByText('Срок доступа к вложениям истёк.', { exact: false }) !== null).toBe(expired);
  });

  it('a picture that does not load offers to read the evidence again', async () => {
    const { answers, calls } = consoleService();
    answers['GET /api/admin/reports?status=pending'] = () => page(report('r1', { attachments: [{ ...PICTURE, evidenceTtlMs: 600_000 }] }));
    render(<ReportsTab />);
    const picture = (await screen.findByRole('button', { name: `Открыть вложение ${PICTURE.name}` })).querySelector('img') as HTMLImageElement;
    fireEvent.error(picture);
    fireEvent.click(screen.getByRole('button', { name: 'Не загрузилось — обновить вложения' }));
    await vi.waitFor(() => expect(reads(calls)).toBe(2));
  });

  it('opens a picture of the report full screen as its evidence', async () => {
    const { answers } = consoleService();
    const avatar = '/uploads/0123456789abcdef0123456789abcdef.webp';
    answers['GET /api/admin/reports?status=pending'] = () => page(report('r1', { targetType: 'user', messageContent: null, subjectImages: [avatar, '/uploads/fedcba9876543210fedcba9876543210.webp', 'https://elsewhere.test/x.png'] }));
    render(<ReportsTab />);
    expect(await screen.findByRole('button', { name: 'Баннер профиля' })).toBeTruthy();
    expect(screen.getAllByRole('img', { name: /Изображение объекта жалобы|Баннер профиля/ })).toHaveLength(2);
    fireEvent.click(screen.getByRole('button', { name: 'Изображение объекта жалобы' }));
    expect(await screen.findByText('Улика по жалобе')).toBeTruthy();
    expect(screen.queryByText('Текст сообщения недоступен')).toBeNull();
  });

  it('an answer that fails its schema is never shown as an empty queue', async () => {
    const { answers } = consoleService();
    answers['GET /api/admin/reports?status=pending'] = () => page(report('r1', { attachments: [{ ...PICTURE, url: 'https://elsewhere.test/a.png' }] }));
    render(<ReportsTab />);
    expect(await screen.findByText('Жалобы не загрузились — это не «жалоб нет».')).toBeTruthy();
    expect(screen.getByText('Сервер прислал неполные или неверные данные. Повторите загрузку.')).toBeTruthy();
    expect(screen.queryByText('Жалоб нет.')).toBeNull();
  });

  it('pages by the last id after a full page, without repeating a row shown', async () => {
    const { answers, calls } = consoleService();
    const full = Array.from({ length: 100 }, (_, index) => report(`r${index}`, { messageContent: `жалоба ${index}` }));
    answers['GET /api/admin/reports?status=pending'] = () => page(...full);
    answers['GET /api/admin/reports?status=pending&after=r99'] = () => page(report('r100', { messageContent: 'последняя' }), full[0]);
    render(<ReportsTab />);
    fireEvent.click(await screen.findByRole('button', { name: 'Показать ещё' }));
    expect(await screen.findByText('последняя')).toBeTruthy();
    expect(screen.getAllByText('жалоба 0')).toHaveLength(1);
    expect(screen.queryByRole('button', { name: 'Показать ещё' })).toBeNull();
    expect(reads(calls)).toBe(1);
  });
});
