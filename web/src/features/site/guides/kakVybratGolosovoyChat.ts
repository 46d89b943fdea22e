// A neutral placeholder: the page kind is built, its claims are left to those who can source them.
import { LATER_DATE, type GuideRecord } from '../guideRecord';
import { peopleInVoiceChannel, DRAFT_TEXT } from './phrases';

export default (): GuideRecord => ({
  path: '/kak-vybrat-golosovoy-chat',
  h1: ['Как выбрать', 'голосовой чат'],
  lede: 'Шесть вопросов, которые стоит задать голосовому чату до переезда.',
  updated: LATER_DATE,
  panel: { tone: 'lp-tone-friends', reverse: false, art: 'hero', title: ['ШЕСТЬ', 'ВОПРОСОВ.'], text: 'Качество связи, лимиты, приватность, деньги, поддержка и язык.' },
  sections: [
    { id: 'shest-voprosov', title: 'Шесть вопросов', blocks: [{ kind: 'p', text: DRAFT_TEXT }, { kind: 'facts', items: [{ term: 'Голосовой канал в QUORIN', value: `до ${peopleInVoiceChannel()}`, note: 'Одинаково на любом сервере.', sources: [] }] }] },
    { id: 'pereezd', title: 'Переезд', blocks: [{ kind: 'split', columns: [{ title: 'Переносится сразу', items: ['Каналы по шаблону.', 'Роли.'] }, { title: 'Потребует времени', items: ['Привычки.'] }] }] },
    { id: 'rossiyskiy', title: 'Язык и поддержка', blocks: [{ kind: 'list', items: ['Интерфейс на русском языке.', 'Поддержка отвечает по почте.'] }] },
  ],
  faq: [
    { question: 'С чего начать сравнение?', answer: DRAFT_TEXT },
    { question: 'Важна ли задержка голоса?', answer: DRAFT_TEXT },
    { question: 'Что с приватностью?', answer: ['Смотрите ', { href: '/privacy', text: 'политику конфиденциальности' }, '.'] },
    { question: 'Что стоит денег?', answer: ['Смотрите страницу ', { href: '/pricing', text: 'Цены' }, '.'] },
    { question: 'Нужен ли номер телефона?', answer: 'Нет.' },
  ],
});
