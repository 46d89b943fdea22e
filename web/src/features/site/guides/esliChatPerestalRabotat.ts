// A neutral placeholder: the page kind is built, its claims are left to those who can source them.
import { DEFAULT_DATE, type GuideRecord } from '../guideRecord';
import { DRAFT_TEXT } from './phrases';

export default (): GuideRecord => ({
  path: '/esli-chat-perestal-rabotat',
  h1: ['Если привычный чат', 'перестал работать'],
  lede: 'Как перенести компанию в QUORIN и что останется на своих местах.',
  panel: { tone: '', reverse: false, art: 'hero', title: ['ВСЕ СВОИ —', 'НА МЕСТЕ.'], text: 'Сервер, каналы и ссылка-приглашение — за несколько минут.' },
  sections: [
    { id: 'chto-proizoshlo', title: 'Что произошло', blocks: [{ kind: 'timeline', items: [{ iso: DEFAULT_DATE.iso, date: DEFAULT_DATE.text, text: 'Страница опубликована.', sources: [], main: true }] }, { kind: 'p', text: DRAFT_TEXT }] },
    { id: 'pochemu-to-rabotaet', title: 'Почему QUORIN работает', blocks: [{ kind: 'p', text: DRAFT_TEXT }] },
    { id: 'kak-pereehat', title: 'Как переехать', blocks: [{ kind: 'steps', items: [{ title: 'Создайте сервер', text: 'Из подходящего шаблона.' }, { title: 'Отправьте ссылку', text: 'В тот чат, где вы собираетесь сейчас.' }] }] },
    { id: 'chto-ostanetsya', title: 'Что останется', blocks: [{ kind: 'list', items: ['Голосовые и текстовые каналы.', 'Роли и права.', 'Показ экрана.'] }] },
    { id: 'chego-poka-net', title: 'Чего пока нет', blocks: [{ kind: 'list', items: ['Отдельных приложений для iOS и Android.'] }] },
  ],
  faq: [
    { question: 'Можно перенести историю сообщений?', answer: DRAFT_TEXT },
    { question: 'Нужно ли всем устанавливать приложение?', answer: 'Нет, QUORIN открывается в браузере.' },
    { question: 'Сколько это стоит?', answer: 'Связь бесплатна.' },
    { question: 'Как позвать всех сразу?', answer: 'Одной ссылкой-приглашением.' },
  ],
});
