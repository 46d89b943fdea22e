import type { GuideRecord } from '../guideRecord';
import { channelsPerServer } from './phrases';

export default (): GuideRecord => ({
  path: '/golosovoy-chat-dlya-rust',
  crumb: { parent: '/golosovoy-chat-dlya-igr', name: 'Rust' },
  h1: ['Голосовой чат', 'для Rust'],
  lede: 'Закрытый сервер клана с ролями, каналы под рейды и стройку — и никто лишний не подслушает.',
  panel: { tone: 'lp-tone-servers', reverse: false, art: 'chat', title: ['СЕРВЕР', 'ВАШЕГО КЛАНА.'], text: 'Роли и права на каналы решают, кто где говорит и кто что читает.' },
  sections: [
    { id: 'ob-igre', title: 'Об игре', blocks: [{ kind: 'facts', items: [{ term: 'Каналов на сервер', value: `до ${channelsPerServer()}`, note: 'Хватит на рейды, стройку, торговлю и отдых.', sources: [] }] }] },
    { id: 'ne-podslushat', title: 'Чтобы не подслушали', blocks: [{ kind: 'p', text: 'Закрытый канал видят только роли, которым вы его открыли.' }] },
    { id: 'server-klana', title: 'Сервер клана', blocks: [{ kind: 'list', items: ['Роли для лидеров, строителей и новичков.', 'Права на каждый канал и категорию.', 'Журнал действий модераторов.'] }] },
    { id: 'vayp', title: 'После вайпа', blocks: [{ kind: 'p', text: 'Сервер клана остаётся на месте: история переписки и каналы переживают любой вайп.' }] },
    { id: 'chasami', title: 'Часами на связи', blocks: [{ kind: 'p', text: 'Длительность звонка не ограничена, канал открыт, пока в нём кто-то есть.' }] },
  ],
  faq: [
    { question: 'Можно закрыть канал от новичков?', answer: 'Да, права на канал задаются по ролям.' },
    { question: 'Сколько каналов можно создать?', answer: `До ${channelsPerServer()} на сервер.` },
    { question: 'Переписка сохранится после вайпа?', answer: 'Да, сервер клана не зависит от вайпов игры.' },
    { question: 'Это бесплатно?', answer: 'Да, голос, каналы и роли бесплатны.' },
  ],
});
