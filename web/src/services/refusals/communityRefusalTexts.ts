// Refusal texts of ownership transfer, animations and the sibling music service.
import { человечноеОжидание, type Refusal } from './refusalTexts';

export function текстОтказаПередачи(code: string, kind: string): string {
  const server = kind === 'сервер';
  switch (code) {
    case 'not-owner':
      return `Вы больше не владелец ${server ? 'этого сервера' : 'этой группы'}.`;
    case 'not-a-member':
      return `Передать нельзя: человек уже не ${server ? 'на сервере' : 'в группе'} или не может войти в аккаунт.`;
    case 'self':
      return 'Вы и так владелец.';
    case 'not-a-group':
      return 'Этой группы больше нет.';
    case 'too-fast':
      return 'Слишком часто. Попробуйте чуть позже.';
    default:
      return 'Не удалось передать владение. Попробуйте ещё раз.';
  }
}

function размер(bytes: number): string {
  return bytes >= 1024 * 1024 ? `${Math.round(bytes / (1024 * 1024))} МБ` : `${Math.round(bytes / 1024)} КБ`;
}

function secondsText(ms: number): string {
  return (ms / 1000).toFixed(1).replace('.', ',');
}

function предел(refusal: Refusal): number {
  return typeof refusal?.max === 'number' ? refusal.max : 0;
}

export function текстОтказаАнимации(refusal: Refusal): string {
  const m = предел(refusal);
  switch (refusal?.предел) {
    case 'кадров':
      return `В анимации больше ${m} кадров — сократите её и загрузите снова.`;
    case 'длительность':
      return `Анимация длиннее ${secondsText(m)} с — укоротите её и загрузите снова.`;
    case 'байт':
      return `Анимированный файл тяжелее ${размер(m)} — уменьшите его и загрузите снова.`;
    case 'часто':
      return 'Слишком много анимаций подряд — подождите минуту и загрузите снова.';
    default:
      return 'Анимация слишком большая для обработки — уменьшите размер кадра или число кадров.';
  }
}

export function текстСрезаннойАнимации(refusal: Refusal, where: 'attachment' | 'emoji'): string {
  const emoji = where === 'emoji';
  const prefix = emoji ? 'Будет добавлен первый кадр, потому что ' : 'прикреплён неподвижным: ';
  const m = предел(refusal);
  switch (refusal?.предел) {
    case 'кадров':
      return `${prefix}в анимации больше ${m} кадров.`;
    case 'занято':
      return emoji
        ? `${prefix}сервер был занят. Попробуйте загрузить файл снова.`
        : 'прикреплён неподвижным: сервер был занят. Уберите его и прикрепите снова — тогда он будет двигаться.';
    case 'часто':
      return emoji
        ? `${prefix}было слишком много анимаций за минуту. Попробуйте загрузить файл через минуту.`
        : 'прикреплён неподвижным: слишком много анимаций за минуту. Через минуту они снова будут двигаться.';
    case 'байт':
      return `${prefix}${emoji ? 'анимация' : 'анимированный файл'} тяжелее ${размер(m)}.`;
    case 'длительность':
      return `${prefix}анимация длиннее ${secondsText(m)} с.`;
    default:
      return `${prefix}анимация слишком большая (размер кадра × число кадров).`;
  }
}

export interface VorlaRefusal {
  текст: string;
  действие: 'подключить' | 'повторить' | null;
}

export function vorlaRefusalText(state: { kind: string; reason?: string; waitMs?: number }): VorlaRefusal {
  switch (state.kind) {
    case 'link':
      return { текст: 'Подключите Vorla, чтобы слушать здесь', действие: 'подключить' };
    case 'auth':
      return { текст: 'Привязка Vorla снята — подключите заново', действие: 'подключить' };
    case 'restricted': {
      const texts: Record<string, string> = {
        'age-restricted': 'Трек с возрастным ограничением — здесь не играет',
        'region-blocked': 'Трек закрыт в вашем регионе',
        origin: 'Vorla пока не отдаёт звук в QUORIN',
      };
      return { текст: texts[state.reason ?? ''] ?? 'Источник не отдаёт этот трек', действие: null };
    }
    case 'unavailable':
      return { текст: 'Трека больше нет в Vorla', действие: null };
    case 'rate':
      return {
        текст: state.waitMs && state.waitMs > 0
          ? `Слишком много запусков — подождите ${человечноеОжидание(state.waitMs)}`
          : 'Слишком много запусков — подождите немного',
        действие: 'повторить',
      };
    case 'busy':
      return { текст: 'Vorla сейчас занят', действие: 'повторить' };
    case 'offline':
      return { текст: 'Нет сети — трек продолжится, когда связь вернётся', действие: 'повторить' };
    default:
      return { текст: 'Поток оборвался', действие: 'повторить' };
  }
}

export function vorlaLinkRefusalText(kind: string, minutes = 1): string {
  switch (kind) {
    case 'срок':
      return 'Не дождались подтверждения из Vorla. Нажмите «Подключить» ещё раз.';
    case 'отказ':
      return 'Vorla не подтвердил привязку. Нажмите «Подключить» ещё раз.';
    case 'сеть':
      return 'Нет связи с Vorla. Проверьте сеть и повторите.';
    case 'занято':
      return 'Сервер занят. Повторите через несколько секунд.';
    case 'часто':
      return `Слишком много попыток подключения. Повторите через ${Math.max(1, Math.ceil(minutes))} мин.`;
    default:
      return 'Браузер не открыл окно Vorla. Разрешите всплывающие окна и повторите.';
  }
}
