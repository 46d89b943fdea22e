import { LATER_DATE, type GuideRecord } from '../guideRecord';
import { peopleInVoiceChannel, screenShares } from './phrases';

export default (): GuideRecord => ({
  path: '/golosovoy-chat-dlya-igr',
  h1: ['Голосовой чат', 'для игр с друзьями'],
  lede: 'Комнаты, в которые заходят без звонка, рация поверх игры, показ экрана и свой сервер под каждую игру.',
  updated: LATER_DATE,
  panel: { tone: '', reverse: true, art: 'voice', title: ['ЗАХОДИ,', 'КОГДА СВОБОДЕН.'], text: 'Голосовой канал открыт всегда: видно, кто уже сидит, — заходите без звонка.' },
  sections: [
    { id: 'kak-ustroen', title: 'Как устроен голосовой канал', blocks: [{ kind: 'list', items: [`До ${peopleInVoiceChannel()} в одном канале.`, 'Вход и выход одним нажатием.', 'У канала есть свой текстовый чат.'] }] },
    { id: 'vo-vremya-igry', title: 'Во время игры', blocks: [{ kind: 'p', text: 'В приложении для Windows рация по клавише работает поверх игры, а шумоподавление убирает клавиатуру.' }] },
    { id: 'pokaz-ekrana', title: 'Показ экрана', blocks: [{ kind: 'p', text: `До 1440p и 60 кадров в секунду, до ${screenShares()} в одном канале одновременно.` }] },
    { id: 'pod-vashu-igru', title: 'Под вашу игру', blocks: [{ kind: 'games' }] },
    { id: 'kak-nachat', title: 'Как начать', blocks: [{ kind: 'steps', items: [{ title: 'Войдите', text: 'По почте или через Steam.' }, { title: 'Создайте сервер', text: 'Из шаблона «Игры».' }, { title: 'Позовите друзей', text: 'Ссылкой-приглашением.' }] }] },
  ],
  faq: [
    { question: 'Нужно звонить, чтобы поговорить?', answer: 'Нет, достаточно зайти в голосовой канал.' },
    { question: 'Работает поверх игры?', answer: 'Рация по клавише — в приложении для Windows.' },
    { question: 'Можно показать экран?', answer: 'Да, до 1440p и 60 кадров в секунду.' },
    { question: 'Это бесплатно?', answer: 'Да, голос и показ экрана бесплатны.' },
  ],
});
