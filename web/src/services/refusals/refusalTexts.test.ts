import { describe, expect, it } from 'vitest';
import { КОДЫ_ОТКАЗА } from './codeTable';
import {
  emailChangeResultText,
  steamConsentRefusal,
  uploadQuotaRefusalText,
  текстДлинного,
  текстКодаОтказа,
  текстМёртвойСсылки,
  текстНеЗагрузилось,
  текстНеСохранилось,
  текстОграничения,
  текстОтказаПоЧастоте,
  человечноеОжидание,
} from './refusalTexts';
import { видОтказаВыбораЭкрана, текстОтказаВходаВГолос, текстОтказаПапкиЖурнала } from './mediaRefusalTexts';
import { текстОтказаАнимации, текстОтказаПередачи } from './communityRefusalTexts';

const outcome = (status: number, отказ: Record<string, unknown> | null = null, extra: Record<string, unknown> = {}) => ({
  status,
  отказ,
  ждатьМс: 0,
  ...extra,
});

describe('code table', () => {
  it('holds 272 codes, each one polite sentence ending with a full stop, but for a note under a field', () => {
    const fieldNotes = new Set(['bot_webhook_name_empty']);
    expect(КОДЫ_ОТКАЗА.size).toBe(272);
    for (const [code, text] of КОДЫ_ОТКАЗА) {
      if (!fieldNotes.has(code)) expect(text, code).toMatch(/[.!]$/);
      expect(text, code).not.toMatch(/undefined|NaN/);
    }
  });

  it.each([
    ['thread-limit-guild', 'На сервере уже 1000 активных веток — дождитесь, пока часть уйдёт в архив.'],
    ['thread-limit-channel', 'В канале уже 500 активных веток — закройте старые или дождитесь архива.'],
    ['thread-member-limit', 'В ветке уже 1000 участников.'],
    ['thread-name', 'Название ветки — от 1 до 100 знаков.'],
    ['too-many-screens', 'Экран здесь уже показывают 3 человека — больше комната не тянет. Дождитесь, пока кто-нибудь закончит.'],
    ['too-many-cams', 'В комнате уже 20 камер — больше не тянет. Вас слышно по-прежнему, камеру можно включить, когда кто-нибудь выключит свою.'],
    ['bad credentials', 'Неверная почта, имя или пароль.'],
    ['session revoked', 'Этот сеанс завершён — войдите заново.'],
    ['captcha', 'Проверка входа не завершилась. Повторите попытку.'],
    ['disk-full', 'На сервере кончается место — загрузка временно недоступна. Мы уже знаем.'],
    ['event-not-found', 'Событие недоступно: его отменили или у вас нет доступа к его месту.'],
  ])('%s reads exactly', (code, text) => {
    expect(текстКодаОтказа({ error: code })).toBe(text);
  });

  it('adds the upgrade hint for a higher level', () => {
    expect(текстКодаОтказа({ error: 'too-many-pins', next: 250, max: 50, level: 'буст 2' })).toBe(
      'В этом канале больше нечего закрепить — открепите что-нибудь. Сейчас доступно 50, на 2 уровне сервера — 250.',
    );
    expect(текстКодаОтказа({ error: 'too-many-pins', next: 250, max: 50, level: 'подписка' })).toMatch(/с подпиской — 250\.$/);
    expect(текстКодаОтказа({ error: 'too-many-pins', next: 250, max: 50 })).toMatch(/уровнем выше — 250\.$/);
    expect(текстКодаОтказа({ error: 'too-many-pins', next: 10, max: 50 })).not.toMatch(/Сейчас доступно/);
  });

  it.each([{ error: 'no-such-code' }, { error: 7 }, null, {}])('gives null for %j', (refusal) => {
    expect(текстКодаОтказа(refusal)).toBeNull();
  });
});

describe('waits', () => {
  it.each([
    [1, '1 с'],
    [59_000, '59 с'],
    [59_001, '1 мин'],
    [3_600_000, '1 ч'],
    [5_400_000, '1 ч 30 мин'],
  ])('%d ms reads as %s', (ms, text) => {
    expect(человечноеОжидание(ms)).toBe(text);
  });

  it.each([
    [{ retryAfterMs: 30_000 }, 'Слишком часто. Можно снова через 30 с.'],
    [{}, 'Слишком часто — подождите немного.'],
    [{ banned: true, retryMs: 120_000 }, 'Слишком много запросов подряд — сервер отвечает отказом ещё 2 мин. Это снимется само, повторные попытки ничего не изменят.'],
    [{ banned: true }, 'Слишком много запросов подряд — сервер временно отвечает отказом.'],
    [{ error: 'nuke-guard', сколько: 12, retryAfterMs: 5000 }, 'Слишком много удалений подряд (12 за десять секунд). Можно снова через 5 с. Если это не вы — смените пароль: так выглядит захваченный аккаунт.'],
    [{ error: 'nuke-guard' }, 'Слишком много удалений подряд. Если это не вы — смените пароль: так выглядит захваченный аккаунт.'],
  ])('rate text for %j', (refusal, text) => {
    expect(текстОтказаПоЧастоте(refusal)).toBe(text);
  });
});

describe('read and write failures', () => {
  it.each([
    [outcome(0, null, { почему: 'истекло' }), 'Сервер не ответил вовремя.'],
    [outcome(0, null, { почему: 'нет-связи' }), 'Нет связи с сервером.'],
    [outcome(200), 'Не удалось загрузить данные. Попробуйте ещё раз.'],
    [outcome(429, null, { ждатьМс: 30_000 }), 'Слишком часто. Можно снова через 30 с.'],
    [outcome(429, { retryAfterMs: 2000 }, { ждатьМс: 30_000 }), 'Слишком часто. Можно снова через 2 с.'],
    [outcome(401), 'Войдите в аккаунт и попробуйте ещё раз.'],
    [outcome(403), 'Не хватает прав.'],
    [outcome(404), 'Эти данные недоступны. Попробуйте обновить страницу.'],
    [outcome(408), 'Сервер не ответил вовремя. Попробуйте ещё раз.'],
    [outcome(504), 'Сервер не ответил вовремя. Попробуйте ещё раз.'],
    [outcome(500), 'Не удалось загрузить данные. Попробуйте ещё раз немного позже.'],
    [outcome(503, { error: 'disk-full' }), 'На сервере кончается место — загрузка временно недоступна. Мы уже знаем.'],
    [outcome(418), 'Не удалось загрузить данные. Попробуйте ещё раз.'],
    [outcome(400, { error: 'unknown-thing' }), 'Не удалось загрузить данные. Попробуйте ещё раз.'],
  ])('read: %j', (failed, text) => {
    expect(текстНеЗагрузилось(failed)).toBe(text);
  });

  it.each([
    [outcome(0, null, { почему: 'истекло' }), 'Сервер не ответил вовремя. Могло и сохраниться — обновите список.'],
    [outcome(0, null, { почему: 'нет-связи' }), 'Связь оборвалась. Результат не подтверждён — обновите список.'],
    [outcome(422, { error: 'sticker-invalid', причина: 'format' }), 'Подходят PNG, анимированный PNG, GIF, WebP и JPEG.'],
    [outcome(422, { error: 'sticker-invalid', причина: 'other' }), 'Этот файл не годится в стикер.'],
    [outcome(404), 'Этого уже нет — список обновится сам.'],
    [outcome(201), 'Сервер ответил непонятно. Обновите список.'],
    [outcome(500), 'Не удалось сохранить. Попробуйте ещё раз немного позже.'],
  ])('write: %j', (failed, text) => {
    expect(текстНеСохранилось(failed)).toBe(text);
  });
});

describe('particular texts', () => {
  it.each([
    [{ error: 'standing', message: 'Вы ограничены...  ' }, 'Вы ограничены. Подробности и обжалование — в настройках, раздел «Репутация».'],
    [{ error: 'standing' }, 'Действие недоступно из-за ограничения учётной записи. Подробности и обжалование — в настройках, раздел «Репутация».'],
    [{ error: 'other' }, null],
  ])('standing %j', (refusal, text) => {
    expect(текстОграничения(refusal)).toBe(text);
  });

  it('long message, upload quota and e-mail change texts', () => {
    expect(текстДлинного({ max: 4000, next: 8000 })).toBe('Сообщение длиннее, чем можно отправить: сейчас 4000 символов, с подпиской — 8000.');
    expect(текстДлинного({})).toBe('Сообщение длиннее, чем можно отправить: не больше 4000 символов.');
    expect(uploadQuotaRefusalText({ error: 'daily-upload-too-large', max: 25 * 1024 ** 2 })).toBe('Для новых аккаунтов предел на файл — 25 МиБ. Уменьшите файл.');
    expect(uploadQuotaRefusalText({ error: 'daily-upload-quota', retryAfterMs: 3_600_000 })).toBe('Суточный лимит вложений для новых аккаунтов исчерпан. Повторите через 1 ч.');
    expect(uploadQuotaRefusalText({})).toBe('Суточный лимит вложений для новых аккаунтов исчерпан. Попробуйте позже.');
    expect(emailChangeResultText('expired')).toBe('Ссылка недействительна или устарела. Запросите новую.');
    expect(emailChangeResultText('nope')).toBeNull();
    expect(текстМёртвойСсылки('сервер')).toContain('вход на сервер закрыт');
    expect(текстМёртвойСсылки('группа')).toContain('вход в группу закрыт');
  });

  it.each([
    ['busy', 5000, { title: 'Сервер занят', detail: 'Попробуйте через 5 с.' }],
    ['busy', 0, { title: 'Сервер занят', detail: 'Попробуйте немного позже.' }],
    ['locked', 60_000, { title: 'Слишком часто. Можно снова через 1 мин.' }],
    ['captcha', 0, { title: 'Проверка не завершилась. Попробуйте снова.' }],
    ['whatever', 0, { title: 'Не получилось', detail: 'Проверьте связь и попробуйте снова.' }],
  ])('steam consent %s', (kind, wait, text) => {
    expect(steamConsentRefusal(kind, wait)).toEqual(text);
  });

  it.each([
    [0, { error: 'room-full', max: 25 }, 'В канале уже максимум участников (25). Выберите другой канал или дождитесь свободного места.'],
    [429, { retryAfterMs: 3000 }, 'Слишком часто. Можно снова через 3 с.'],
    [403, null, 'Этот канал закрыт для вас. Обратитесь к модератору сервера.'],
    [404, null, 'Канал не найден — возможно, его удалили. Выберите другой канал.'],
    [500, null, 'Не удалось подключиться. Попробуйте ещё раз.'],
  ])('voice join %d %j', (status, refusal, text) => {
    expect(текстОтказаВходаВГолос(status, refusal)).toBe(text);
  });

  it('screen picker refusals and the log folder', () => {
    expect(видОтказаВыбораЭкрана('NotAllowedError', 'Permission denied by system', 50)).toBe('система');
    expect(видОтказаВыбораЭкрана('NotAllowedError', 'Permission denied', 50)).toBe('сайту-запрещено');
    expect(видОтказаВыбораЭкрана('NotAllowedError', 'x', 200)).toBe('отмена');
    expect(видОтказаВыбораЭкрана('AbortError', 'x', 10)).toBeNull();
    expect(текстОтказаПапкиЖурнала('failed · C:\\logs ')).toBe('Папка журнала не открылась. Она лежит здесь: C:\\logs');
  });

  it('transfer and animation texts', () => {
    expect(текстОтказаПередачи('not-owner', 'сервер')).toBe('Вы больше не владелец этого сервера.');
    expect(текстОтказаПередачи('not-a-member', 'группа')).toBe('Передать нельзя: человек уже не в группе или не может войти в аккаунт.');
    expect(текстОтказаАнимации({ предел: 'длительность', max: 5200 })).toBe('Анимация длиннее 5,2 с — укоротите её и загрузите снова.');
    expect(текстОтказаАнимации({ предел: 'байт', max: 3 * 1024 * 1024 })).toBe('Анимированный файл тяжелее 3 МБ — уменьшите его и загрузите снова.');
  });
});
