// Where the connection breaks, from the bottom up, as a headline and advice.
import stepKinds from '../../../../records/diagnosis_step_kinds.json';

// The shell's spelling of each step's side, from the table the native record writes with.
export const STEP_KINDS = stepKinds;
export type StepKind = (typeof stepKinds)[keyof typeof stepKinds];

export interface DiagnosisRow {
  name: string;
  ok: boolean;
  ms: number;
  detail: string;
  род: StepKind;
}

export function verdict(host: string, dns: DiagnosisRow, port443: DiagnosisRow, port80: DiagnosisRow, web: DiagnosisRow): [string, string] {
  if (!dns.ok) {
    return [`Имя ${host} не превращается в адрес.`, 'За это отвечает DNS вашей сети. Помогает: прописать DNS 1.1.1.1 или 8.8.8.8, либо включить VPN.'];
  }
  if (!port443.ok && !port80.ok) {
    if (port443.род === stepKinds.service || port80.род === stepKinds.service) {
      return [
        'Наш сервер отказал в соединении.',
        'Адрес отвечает, но порт закрыт — это на нашей стороне, а не у вас. VPN и смена DNS не помогут: остаётся подождать. Пришлите отчёт кнопкой ниже, он придёт с точным временем.',
      ];
    }
    return [
      'Адрес сервера молчит с этого подключения.',
      'Ответа нет вовсе — пакеты до нас не доходят, так выглядит блокировка адреса или сломанный маршрут. Помогает: VPN или другая сеть, например раздача с телефона.',
    ];
  }
  if (!port443.ok) return ['Порт 443 закрыт, а порт 80 отвечает.', 'Режут именно защищённое соединение. Помогает VPN; смена DNS тут ничего не даст.'];
  if (!web.ok) {
    return [
      'Проверочный HTTPS-запрос не выполнен.',
      'TCP-соединение установлено. Проверочный запрос может ограничиваться правилами браузера или приложения; причина недоступности основной страницы пока не установлена. Нажмите «Повторить». Если проблема останется, скопируйте отчёт.',
    ];
  }
  return [
    'Проверочный HTTPS-запрос выполнен.',
    'Основная страница пока не открылась. Нажмите «Повторить». Если проблема останется, скопируйте отчёт — по этой проверке её причина не установлена.',
  ];
}

export function reportText(version: string, host: string, headline: string, rows: DiagnosisRow[], now: Date, agent: string): string {
  return [
    `QUORIN ${version} — отчёт о связи`,
    `время: ${now.toLocaleString('ru-RU')}`,
    `узел: ${host}`,
    `итог: ${headline}`,
    ...rows.map((row) => `${row.ok ? '  ок  ' : '  НЕТ '}${row.name} — ${row.detail} (${row.ms} мс)`),
    `движок: ${agent}`,
  ].join('\n');
}
