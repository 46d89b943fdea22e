import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useSession } from '../../../services/session/useSession';
import { useApp } from '../../../store';
import { provideCameraEngine, useVoice, type CameraEngine } from '../../../store/voice';
import { BackgroundPicker } from './BackgroundPicker';

const ALICE = '76561198000000001';
let records: { id: string; blob: Blob; createdAt: number }[];
const listeners = new Set<() => void>();
const changed = () => listeners.forEach((listener) => listener());
const store: CameraEngine['ownBackgrounds'] = {
  list: async () => [...records],
  async save(_owner, blob, id = `own-${records.length + 1}`) {
    records.push({ id, blob, createdAt: records.length });
    changed();
    return { id };
  },
  async remove(_owner, id) {
    records = records.filter((record) => record.id !== id);
    changed();
  },
  prepare: vi.fn(async () => new Blob(['webp'], { type: 'image/webp' })),
  subscribe: (listener) => (listeners.add(listener), () => void listeners.delete(listener)),
};
const stopCamera = vi.fn(async () => undefined);
const settle = () => act(async () => void (await new Promise((done) => setTimeout(done, 0))));
const own = (n: number) => Array.from({ length: n }, (_, i) => ({ id: `own-${i + 1}`, blob: new Blob([`p${i}`], { type: 'image/webp' }), createdAt: i }));

beforeEach(() => {
  records = [];
  URL.createObjectURL = () => 'blob:tile';
  URL.revokeObjectURL = () => undefined;
  HTMLCanvasElement.prototype.getContext = (() => null) as never;
  provideCameraEngine({ backgroundsSupported: () => true, ownBackgrounds: store } as unknown as CameraEngine);
  useSession.setState({ user: { steamId64: ALICE, name: 'Алиса' } } as never);
  useVoice.setState({ camBackground: { вид: 'нет' }, stopCamera } as never);
  useApp.setState({ toasts: [] });
  stopCamera.mockClear();
});
afterEach(() => cleanup());

describe('the background picker', () => {
  it('offers the scenes between the blurs and the drawn sets, and a chosen scene is kept by its id', async () => {
    render(<BackgroundPicker />);
    await settle();
    const names = screen.getAllByRole('radio').map((radio) => radio.getAttribute('aria-label'));
    expect(names.slice(0, 14)).toEqual(['Нет', 'Лёгкое размытие', 'Сильное размытие', 'Пляж', 'Офис', 'Уютная комната', 'Лес', 'В тюрьме', 'Кабина самолёта', 'Салон Lamborghini', 'Салон BMW', 'На орбите', 'Ночной город', 'Свет за плечом']);
    fireEvent.keyDown(screen.getByRole('radio', { name: 'Пляж' }), { key: 'ArrowLeft' });
    expect(useVoice.getState().camBackground).toEqual({ вид: 'размытие', сила: 'сильное' });
    fireEvent.click(screen.getByRole('radio', { name: 'Ночной город' }));
    expect(useVoice.getState().camBackground).toEqual({ вид: 'фото', id: 'tokyo' });
    expect(screen.getByRole('radio', { name: 'Ночной город' }).getAttribute('aria-checked')).toBe('true');
    expect(localStorage.getItem('quoval_cam_bg')).toBe('фото:tokyo');
  });

  it.each([
    [true, 1],
    [false, 0],
  ])('draws its heading with its choices only where backgrounds run (supported: %s)', async (supported, drawn) => {
    provideCameraEngine({ backgroundsSupported: () => supported, ownBackgrounds: store } as unknown as CameraEngine);
    render(<BackgroundPicker heading="Фон" />);
    await settle();
    expect(screen.queryAllByRole('heading', { name: 'Фон' })).toHaveLength(drawn);
    expect(screen.queryAllByRole('radiogroup', { name: 'Фон видео' })).toHaveLength(drawn);
  });

  it('refuses a seventh own background and stores nothing', async () => {
    records = own(6);
    render(<BackgroundPicker />);
    await settle();
    expect(screen.getAllByRole('radio', { name: /^Свой фон \d$/ })).toHaveLength(6);
    fireEvent.click(screen.getByRole('button', { name: 'Добавить свой фон: JPG, PNG или WebP до 10 МБ' }));
    expect(screen.getByRole('status').textContent).toBe('Уже есть 6 своих фонов. Удалите один, чтобы добавить новый.');
    expect(records).toHaveLength(6);
    expect(store.prepare).not.toHaveBeenCalled();
  });

  it('adds a picked picture, selects it and keeps it selected once the list reads it back', async () => {
    render(<BackgroundPicker />);
    await settle();
    const input = document.querySelector<HTMLInputElement>('input[type="file"]')!;
    fireEvent.change(input, { target: { files: [new File(['png'], 'стена.png', { type: 'image/png' })] } });
    await settle();
    await settle();
    expect(screen.getByRole('status').textContent).toBe('Свой фон добавлен и выбран.');
    expect(useVoice.getState().camBackground).toEqual({ вид: 'свой', id: 'own-1' });
    expect(screen.getByRole('radio', { name: 'Свой фон 1' }).getAttribute('aria-checked')).toBe('true');
    expect(stopCamera).not.toHaveBeenCalled();
  });

  it('deleting the background in use stops the camera, selects "Нет" and offers the way back', async () => {
    records = own(2);
    useVoice.setState({ camBackground: { вид: 'свой', id: 'own-2' } });
    render(<BackgroundPicker />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Удалить свой фон 2' }));
    await settle();
    expect(stopCamera).toHaveBeenCalledOnce();
    expect(useVoice.getState().camBackground).toEqual({ вид: 'нет' });
    expect(screen.getByRole('radio', { name: 'Нет' }).getAttribute('aria-checked')).toBe('true');
    expect(screen.getByRole('status').textContent).toBe('Выбранный фон удалён. Камера остановлена. Выберите другой фон или «Нет».');
    const toast = useApp.getState().toasts.find((one) => one.id === 'cam-bg-delete:own-2') as unknown as { действие: { label: string; сделать(): void } };
    expect(toast.действие.label).toBe('Отменить');
    toast.действие.сделать();
    await settle();
    expect(records.map((record) => record.id)).toEqual(['own-1', 'own-2']);
  });

  it('a chosen own background gone from the device stops the camera once', async () => {
    records = own(1);
    useVoice.setState({ camBackground: { вид: 'свой', id: 'own-1' } });
    render(<BackgroundPicker />);
    await settle();
    expect(stopCamera).not.toHaveBeenCalled();
    await act(async () => {
      records = [];
      changed();
    });
    await settle();
    expect(stopCamera).toHaveBeenCalledOnce();
    expect(useVoice.getState().camBackground).toEqual({ вид: 'нет' });
    expect(screen.getByRole('status').textContent).toBe('Свой фон удалён с устройства. Камера остановлена. Выберите другой фон или «Нет», прежде чем включать её.');
  });
});
