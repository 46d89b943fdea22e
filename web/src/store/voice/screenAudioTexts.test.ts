import { describe, expect, it } from 'vitest';
import { failureCodeOf, shareSoundTexts } from './screenAudioTexts';

describe('the share sound failure texts', () => {
  it.each([
    [{ code: 'capture-failed', message: 'sound server: Connection refused' }, 'no-sound-server'],
    [{ code: 'capture-failed', message: 'сервер звука: Отказано в соединении' }, 'no-sound-server'],
    [{ code: 'capture-failed', message: 'сервер звука не слушает потоки по отдельности' }, 'capture-failed'],
    [{ code: 'window-gone', message: 'window-gone' }, 'window-gone'],
    [{ code: 7 }, null],
    ['capture-failed', null],
    [null, null],
  ])('%j has the code %j', (failure, code) => {
    expect(failureCodeOf(failure)).toBe(code);
  });

  it('a missing sound server is told plainly and offers no retry; another failure names itself without contradicting the picture', () => {
    const server = shareSoundTexts('native-failed', 'no-sound-server', null);
    expect(server).toMatchObject({ заголовок: 'Показ идёт без звука', всплывашка: 'Картинку видят все. Звука в показе нет: в системе не запущен звуковой сервер.', можноПовторитьСоЗвуком: false });
    const gone = shareSoundTexts('native-failed', 'window-gone', null);
    expect(gone.всплывашка).toBe('Картинку видят все, а звук компьютера в показ не попал: выбранное окно закрылось или сменило владельца. Попробуйте показать заново.');
    expect(gone.можноПовторитьСоЗвуком).toBe(true);
  });
});
