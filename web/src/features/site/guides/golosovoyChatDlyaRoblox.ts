import type { GuideRecord } from '../guideRecord';
import { peopleInGroup } from './phrases';

export default (): GuideRecord => ({
  path: '/golosovoy-chat-dlya-roblox',
  crumb: { parent: '/golosovoy-chat-dlya-igr', name: 'Roblox' },
  h1: ['Голосовой чат', 'для Roblox'],
  lede: 'Позовите своих по ссылке, зайдите с телефона через браузер и решайте сами, кто может вам писать.',
  panel: { tone: '', reverse: true, art: 'hero', title: ['ИГРАЙТЕ', 'ВМЕСТЕ.'], text: 'Голосовой канал для своей компании — по ссылке, без номера телефона.' },
  sections: [
    { id: 'ob-igre', title: 'Об игре', blocks: [{ kind: 'facts', items: [{ term: 'Групповая переписка', value: `до ${peopleInGroup()}`, note: 'Для небольшой компании можно обойтись без сервера.', sources: [] }] }] },
    { id: 'vozrast', title: 'Возраст', blocks: [{ kind: 'p', text: ['Кто может пользоваться сервисом, сказано в ', { href: '/terms', text: 'пользовательском соглашении' }, '.'] }] },
    { id: 's-telefona', title: 'С телефона', blocks: [{ kind: 'p', text: 'Отдельных приложений для телефонов пока нет, но QUORIN открывается в мобильном браузере.' }] },
    { id: 'druzya', title: 'Кто может писать', blocks: [{ kind: 'list', items: ['Личные сообщения — от всех, от друзей или ни от кого.', 'Запросы в друзья можно закрыть.'] }] },
    { id: 'kak-pozvat', title: 'Как позвать друзей', blocks: [{ kind: 'steps', items: [{ title: 'Создайте сервер', text: 'Шаблон «Друзья» даёт болтовню и комнату, чтобы посидеть.' }, { title: 'Поделитесь ссылкой', text: 'Друг откроет её в браузере и войдёт.' }] }] },
  ],
  faq: [
    { question: 'Работает на телефоне?', answer: 'Да, в мобильном браузере.' },
    { question: 'Нужен номер телефона?', answer: 'Нет, вход по почте или через Steam.' },
    { question: 'Можно запретить писать незнакомым?', answer: 'Да, в настройках приватности.' },
    { question: 'Это бесплатно?', answer: 'Да.' },
  ],
});
