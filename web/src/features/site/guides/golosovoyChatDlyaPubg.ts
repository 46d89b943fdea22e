import type { GuideRecord } from '../guideRecord';

export default (): GuideRecord => ({
  path: '/golosovoy-chat-dlya-pubg',
  crumb: { parent: '/golosovoy-chat-dlya-igr', name: 'PUBG' },
  h1: ['Голосовой чат', 'для PUBG'],
  lede: 'Отряд на связи между матчами, выбывший остаётся в комнате, а звук остаётся чистым.',
  panel: { tone: 'lp-tone-friends', reverse: true, art: 'friends', title: ['ОТРЯД', 'НА СВЯЗИ.'], text: 'Голосовой канал не закрывается между матчами — зашли и продолжаете.' },
  sections: [
    { id: 'ob-igre', title: 'Об игре', blocks: [{ kind: 'facts', items: [{ term: 'Отряд', value: '4 человека', note: 'Один голосовой канал на отряд, ещё один — на отдых.', sources: [] }] }] },
    { id: 'mezhdu-matchami', title: 'Между матчами', blocks: [{ kind: 'p', text: 'Канал открыт, пока в нём кто-то есть: лобби игры закрылось, а разговор — нет.' }] },
    { id: 'vybyl', title: 'Если выбыли', blocks: [{ kind: 'p', text: 'Выбывший остаётся в канале и может смотреть показ экрана товарища.' }] },
    { id: 'zvuk', title: 'Звук', blocks: [{ kind: 'list', items: ['Шумоподавление в приложении и в браузере.', 'Громкость каждого — до 200 %.'] }] },
    { id: 'kak-sobrat', title: 'Как собрать отряд', blocks: [{ kind: 'steps', items: [{ title: 'Создайте сервер', text: 'Или просто позвоните друзьям в личной переписке.' }, { title: 'Отправьте ссылку', text: 'Приглашение открывается в браузере.' }] }] },
  ],
  faq: [
    { question: 'Можно смотреть экран товарища после смерти?', answer: 'Да, если он показывает экран в канале.' },
    { question: 'Нужна ли установка?', answer: 'Нет, QUORIN работает в браузере; приложение для Windows добавляет рацию поверх игры.' },
    { question: 'Можно сделать кого-то тише?', answer: 'Да, громкость каждого настраивается отдельно.' },
    { question: 'Это бесплатно?', answer: 'Да.' },
  ],
});
