import type { GuideRecord } from '../guideRecord';
import { peopleInVoiceChannel, channelsPerServer, serversPerPerson, templateLabel } from './phrases';

export default (): GuideRecord => ({
  path: '/server-dlya-druzey',
  h1: ['Сервер', 'для друзей и сообществ'],
  lede: 'Шаблоны каналов, приглашение по ссылке, роли и права — и место для всех, кого вы позовёте.',
  panel: { tone: 'lp-tone-servers', reverse: false, art: 'chat', title: ['ВАША КОМПАНИЯ.', 'ВАШ ХАРАКТЕР.'], text: 'Каналы, роли и оформление сервера — как вам удобно.' },
  sections: [
    { id: 'shablony', title: 'С чего начать', blocks: [{ kind: 'p', text: `Выберите шаблон — например, «${templateLabel('friends')}» или «${templateLabel('gaming')}», — и каналы появятся сразу.` }, { kind: 'templates' }] },
    { id: 'kak-pozvat', title: 'Как позвать людей', blocks: [{ kind: 'steps', items: [{ title: 'Создайте ссылку', text: 'В меню сервера — «Пригласить».' }, { title: 'Задайте срок', text: 'Ссылка может работать сутки, неделю или всегда.' }] }] },
    { id: 'poryadok', title: 'Порядок на сервере', blocks: [{ kind: 'list', items: ['Роли и права на каналы.', 'Автомодерация и журнал действий.', 'Защита от набега новых аккаунтов.'] }] },
    { id: 'skolko', title: 'Сколько поместится', blocks: [{ kind: 'list', items: [`До ${channelsPerServer()} каналов на сервер.`, `До ${peopleInVoiceChannel()} в голосовом канале.`, `До ${serversPerPerson()} серверов на человека.`] }] },
  ],
  faq: [
    { question: 'Можно начать с пустого сервера?', answer: 'Да, шаблон «Свой шаблон» даёт один текстовый и один голосовой канал.' },
    { question: 'Как закрыть канал от гостей?', answer: 'Права на канал задаются по ролям.' },
    { question: 'Ссылка-приглашение бывает бессрочной?', answer: 'Да, срок выбирается при создании.' },
    { question: 'Это бесплатно?', answer: 'Да, серверы, каналы и роли бесплатны.' },
  ],
});
