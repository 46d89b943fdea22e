import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import * as api from '../../../services/api/apiClient';
import { endEachTestSignedOut, signInForTests } from '../../../services/session/signedInForTests';
import { mp3, opusOgg } from '../../../shared/audio/soundFixtures';
import { PERM } from '../../../shared/permissionBits';
import { useApp } from '../../../store';
import { resetSoundSets } from '../../soundboard/soundSets';
import { SoundboardSettings } from './SoundboardSettings';

const answer = (status: number, body: unknown = {}): api.RequestOutcome => ({ ok: status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ: null });
const stored = (id: string, name: string) => ({
  id,
  guildId: 'g1',
  name,
  emoji: { unicode: '🔔' } as { unicode: string } | null,
  emojiUrl: null,
  volume: 0.5,
  url: `/uploads/sb/${'a'.repeat(32)}.ogg`,
  startMs: 0,
  durationMs: 1500,
  createdBy: null,
  createdAt: '2026-12-01T09:00:00.000Z',
  frozen: false,
});
let sounds: ReturnType<typeof stored>[] = [];
let sent: FormData | null = null;

function show() {
  signInForTests();
  useApp.setState({ guild: { id: 'g1', ownerId: 'owner', me: { permissions: PERM.CREATE_EXPRESSIONS }, members: [] } as never, emoji: {} });
  render(<SoundboardSettings guildId="g1" />);
}

async function openWith(file: File) {
  fireEvent.click(await screen.findByRole('button', { name: 'Загрузить звук' }));
  fireEvent.change(document.querySelector('.ex-sound-dialog input[type=file]')!, { target: { files: [file] } });
  await screen.findByText('Этот браузер не разбирает такой файл сам — загрузить можно, прослушать отрывок до загрузки нельзя.');
}
const slider = (name: string) => screen.getByRole('slider', { name }) as HTMLInputElement;
const slide = (name: string, ms: number) => fireEvent.change(slider(name), { target: { value: String(ms) } });

beforeEach(() => {
  resetSoundSets();
  sounds = [stored('s-gong', 'Гонг')];
  sent = null;
  vi.spyOn(api, 'запрос').mockImplementation(async (_path, init) => {
    if (init?.method === 'POST') {
      sent = init.body as FormData;
      const meta = JSON.parse(sent.get('meta') as string);
      const sound = { ...stored('s-new', meta.name), startMs: meta.startMs, durationMs: meta.endMs - meta.startMs, volume: meta.volume, emoji: null };
      sounds = [...sounds, sound];
      return answer(200, { sound });
    }
    return answer(200, { sounds, max: 8 });
  });
});
endEachTestSignedOut();

describe('the soundboard page', () => {
  it('lists the sounds with their length, volume and an unknown creator', async () => {
    show();
    expect(await screen.findByText('1,5 с · 50% · Неизвестно')).toBeTruthy();
    expect(screen.getByText('1 из 8')).toBeTruthy();
  });

  it('moves the other edge when the clip would fall under 0.2 s', async () => {
    show();
    await openWith(new File([mp3(200) as BlobPart], 'big_gong-01.mp3', { type: 'audio/mpeg' }));
    expect((screen.getByRole('textbox', { name: 'Имя звука' }) as HTMLInputElement).value).toBe('big gong 01');
    slide('Конец', 3000);
    slide('Начало', 1000);
    slide('Начало', 2900);
    expect([slider('Начало').value, slider('Конец').value]).toEqual(['2900', '3100']);
    expect(screen.getByText('Отрывок: 2,9–3,1 с · 0,2 с')).toBeTruthy();
  });

  it('uploads only the cut of a 20-minute file, its start counted inside the cut', async () => {
    show();
    const source = opusOgg(20 * 60 * 50);
    await openWith(new File([source as BlobPart], 'long.ogg', { type: 'audio/ogg' }));
    slide('Начало', 900_000);
    slide('Конец', 901_500);
    fireEvent.click(screen.getByRole('button', { name: 'Загрузить' }));
    await waitFor(() => expect(screen.queryByRole('slider', { name: 'Начало' })).toBeNull());
    const meta = JSON.parse(sent!.get('meta') as string);
    const file = sent!.get('file') as File;
    expect(meta.startMs).toBeLessThan(100);
    expect(meta.endMs - meta.startMs).toBe(1500);
    expect([file.name, file.type]).toEqual(['sound.ogg', 'audio/ogg']);
    expect(file.size).toBeLessThan(source.length / 100);
    expect(await screen.findByText('Звуки — 2 из 8')).toBeTruthy();
  });

  it('refuses a file that is not MP3 or Ogg whatever its name', async () => {
    show();
    fireEvent.click(await screen.findByRole('button', { name: 'Загрузить звук' }));
    fireEvent.change(document.querySelector('.ex-sound-dialog input[type=file]')!, { target: { files: [new File(['<html><script>alert(1)</script>'], 'clip.mp3', { type: 'audio/mpeg' })] } });
    await screen.findByText('Это не MP3 и не OGG — или файл повреждён. Выберите другой.');
    expect((screen.getByRole('button', { name: 'Загрузить' }) as HTMLButtonElement).disabled).toBe(true);
  });
});
