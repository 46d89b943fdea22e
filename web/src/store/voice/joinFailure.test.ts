import { afterEach, describe, expect, it, vi } from 'vitest';
import { joinFailure } from './joinFailure';

let shell = false;
vi.mock('../../services/bridge/nativeBridge', async (original) => ({ ...(await original<object>()), isDesktopShell: () => shell }));

afterEach(() => {
  shell = false;
});

describe('a join that cannot reach the voice server', () => {
  it.each([
    [false, 'could not establish signal connection', /обновите страницу: если приложение обновилось, старая вкладка/],
    [false, 'connect timeout', /обновите страницу/],
    [true, 'could not establish signal connection', /^Не удалось связаться с голосовым сервером\. Проверьте интернет и войдите в звонок снова\.$/],
    [true, 'connect timeout', /войдите в звонок снова/],
  ])('in the shell %s, "%s" gets words that fit where the page runs', (inShell, message, words) => {
    shell = inShell;
    const failure = joinFailure(new Error(message));
    expect(failure.text).toMatch(words);
    if (inShell) expect(failure.text).not.toMatch(/страниц|вкладк/);
  });

  it('another failure says the same in both', () => {
    shell = true;
    expect(joinFailure(new Error('boom')).text).toBe('Не удалось подключиться. Повторите вход в звонок.');
  });
});
