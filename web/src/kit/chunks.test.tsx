import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { PanelGuard } from './PanelGuard';
import { ОтказКуска, chunkLoader, кусок, lazyChunks, preloadChunk, resetChunksForTests } from './chunks';

afterEach(() => {
  cleanup();
  resetChunksForTests();
});

const flush = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

describe('named chunks', () => {
  it('a failed load shows the guard with a reload, and the next render loads again', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    let calls = 0;
    const Screen = кусок<object>('экран', async () => {
      calls += 1;
      if (calls === 1) throw new Error('сеть');
      return { default: () => <p>готово</p> };
    });
    const { unmount } = render(
      <PanelGuard название="экран">
        <Screen />
      </PanelGuard>,
    );
    await flush();
    await flush();
    expect(screen.getByRole('alert').textContent).toContain('не загрузилась: связь оборвалась или вышло обновление — нужна перезагрузка');
    expect(screen.getByRole('button', { name: 'Перезагрузить' })).toBeTruthy();
    expect(calls).toBe(1);
    unmount();
    render(
      <PanelGuard название="экран">
        <Screen />
      </PanelGuard>,
    );
    await flush();
    await flush();
    expect(screen.getByText('готово')).toBeTruthy();
    expect(calls).toBe(2);
  });

  it('shares one load, names its components and rejects with the chunk error', async () => {
    let calls = 0;
    const parts = lazyChunks('части', async () => {
      calls += 1;
      return { A: () => null, B: () => null };
    }, ['A', 'B']);
    expect(parts.A.displayName).toBe('Кусок(части.A)');
    expect(кусок<object>('один', async () => ({ default: () => null })).displayName).toBe('Кусок(один)');
    preloadChunk('части');
    preloadChunk('части');
    await chunkLoader('части')?.();
    expect(calls).toBe(1);
    кусок<object>('сломан', () => Promise.reject(new Error('нет')));
    const failure = await chunkLoader('сломан')?.().catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ОтказКуска);
    expect((failure as ОтказКуска).message).toBe('кусок «сломан» не загрузился');
    expect(chunkLoader('нет-такого')).toBeNull();
  });
});
