import { describe, expect, it } from 'vitest';
import { verdict, type DiagnosisRow } from './verdict';

const ok: DiagnosisRow = { name: 'x', ok: true, ms: 1, detail: '', род: 'Иное' };
const down = (род: string): DiagnosisRow => ({ ...ok, ok: false, род });

describe('offline verdict', () => {
  it.each([
    [[down('Иное'), down('Дорога'), down('Дорога'), down('Иное')], 'Имя quoval.ru не превращается в адрес.'],
    [[ok, down('Мы'), down('Дорога'), down('Иное')], 'Наш сервер отказал в соединении.'],
    [[ok, down('Дорога'), down('Дорога'), down('Иное')], 'Адрес сервера молчит с этого подключения.'],
    [[ok, down('Дорога'), ok, down('Иное')], 'Порт 443 закрыт, а порт 80 отвечает.'],
    [[ok, ok, ok, down('Иное')], 'Проверочный HTTPS-запрос не выполнен.'],
    [[ok, ok, ok, ok], 'Проверочный HTTPS-запрос выполнен.'],
  ])('%#: %s', (rows, headline) => {
    expect(verdict('quoval.ru', rows[0], rows[1], rows[2], rows[3])[0]).toBe(headline);
  });
});
