import type { GuideRecord } from '../guideRecord';
import { peopleInVoiceChannel } from './phrases';

export default (): GuideRecord => ({
  path: '/golosovoy-chat-dlya-dota-2',
  crumb: { parent: '/golosovoy-chat-dlya-igr', name: 'Dota 2' },
  h1: ['Голосовой чат', 'для Dota 2'],
  lede: 'Пати на пятерых, драфт на общем экране и связь, которая выдерживает долгие матчи.',
  panel: { tone: 'lp-tone-screen', reverse: true, art: 'screen', title: ['ДРАФТ', 'НА ОБЩЕМ ЭКРАНЕ.'], text: 'Покажите экран в голосовом канале — и пик обсуждают все, а не только капитан.' },
  sections: [
    { id: 'ob-igre', title: 'Об игре', blocks: [{ kind: 'facts', items: [{ term: 'Пати', value: '5 человек', note: `Канал вмещает до ${peopleInVoiceChannel()}, так что места хватит и запасным.`, sources: [] }] }] },
    { id: 'draft', title: 'Показ драфта', blocks: [{ kind: 'p', text: 'Показ экрана до 1440p и 60 кадров в секунду — бесплатно и для всех одинаково.' }] },
    { id: 'shestoy', title: 'Шестой в комнате', blocks: [{ kind: 'list', items: ['Запасной слушает и подсказывает из того же канала.', 'Зритель может смотреть показ экрана без микрофона.'] }] },
    { id: 'sorok-minut', title: 'Сорок минут без обрывов', blocks: [{ kind: 'p', text: 'Длительность звонка не ограничена: канал остаётся открытым, пока в нём кто-то есть.' }] },
    { id: 'kak-sobrat', title: 'Как собрать пати', blocks: [{ kind: 'steps', items: [{ title: 'Создайте сервер', text: 'Шаблон «Игры» сразу даёт лобби и комнаты на каждую катку.' }, { title: 'Позовите своих', text: 'Отправьте ссылку-приглашение.' }] }] },
  ],
  faq: [
    { question: 'Можно показать драфт всем сразу?', answer: 'Да, показ экрана виден всем в голосовом канале.' },
    { question: 'Связь не рвётся в долгом матче?', answer: 'Длительность звонка не ограничена.' },
    { question: 'Нужен ли отдельный сервер на каждую игру?', answer: 'Нет, каналы одного сервера можно назвать под разные игры.' },
    { question: 'Это бесплатно?', answer: 'Да, голос и показ экрана бесплатны.' },
  ],
});
