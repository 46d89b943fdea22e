import { LATER_DATE, type GuideRecord } from '../guideRecord';
import { peopleInGroup, peopleInVoiceChannel, cameras, screenShares, friendsLimit, channelsPerServer, megabytesPerFile, megabytesPerFileSubscribed, serversPerPerson, TERMS_LINK, PRICES_LINK } from './phrases';

export default (): GuideRecord => ({
  path: '/o-quorin',
  h1: ['Что такое QUORIN'],
  lede: 'Голосовой и текстовый чат для друзей, игр и команд: что он умеет, какие у него лимиты и что он делает с вашими данными.',
  updated: LATER_DATE,
  panel: { tone: '', reverse: false, art: 'hero', title: ['СВОИ ЛЮДИ.', 'НА ОДНОЙ ВОЛНЕ.'], text: 'Серверы с каналами, личные сообщения, звонки и показ экрана — в браузере и в приложении для Windows.' },
  sections: [
    {
      id: 'korotko',
      title: 'Коротко в цифрах',
      blocks: [
        {
          kind: 'facts',
          items: [
            { term: 'Голосовой канал', value: `до ${peopleInVoiceChannel()}`, note: `Камеры — до ${cameras()}, показ экрана — до ${screenShares()} одновременно.`, sources: [] },
            { term: 'Файл', value: `до ${megabytesPerFile()} МБ`, note: `С подпиской — до ${megabytesPerFileSubscribed()} МБ.`, sources: [] },
            { term: 'Серверы', value: `до ${serversPerPerson()}`, note: `До ${channelsPerServer()} каналов на сервер.`, sources: [] },
            { term: 'Друзья', value: `до ${friendsLimit()}`, note: `Групповая переписка — до ${peopleInGroup()}.`, sources: [] },
          ],
        },
      ],
    },
    { id: 'vozmozhnosti', title: 'Возможности', blocks: [{ kind: 'list', items: ['Голосовые каналы без звонков.', 'Текстовые каналы и личные сообщения.', 'Показ экрана в 1440p и 60 кадров в секунду.', 'Шумоподавление.', 'Рация по клавише поверх игр в приложении для Windows.'] }] },
    { id: 'golos', title: 'Голос', blocks: [{ kind: 'p', text: 'Качество голоса одинаковое у всех и не продаётся.' }] },
    { id: 'akkaunt', title: 'Аккаунт', blocks: [{ kind: 'p', text: 'Вход по почте или через Steam, без номера телефона.' }] },
    { id: 'privatnost', title: 'Приватность', blocks: [{ kind: 'p', text: ['Что обрабатывается и зачем, сказано в ', { href: '/privacy', text: 'политике конфиденциальности' }, '.'] }] },
    { id: 'dengi', title: 'Деньги', blocks: [{ kind: 'p', text: ['Что стоит денег, собрано на странице ', PRICES_LINK, '; условия — в ', TERMS_LINK, '.'] }] },
    { id: 'poryadok', title: 'Порядок', blocks: [{ kind: 'p', text: ['Правила общие для всех: ', { href: '/community-guidelines', text: 'правила сообщества' }, '.'] }] },
    { id: 'sravnenie', title: 'Чем отличается от других чатов', blocks: [{ kind: 'p', text: ['Сравнение по пунктам собрано на отдельной странице: ', { href: '/sravnenie-golosovyh-chatov', text: 'сравнение голосовых чатов' }, '.'] }] },
  ],
  faq: [
    { question: 'Это бесплатно?', answer: ['Да, связь бесплатна; что стоит денег — на странице ', PRICES_LINK, '.'] },
    { question: 'Где работает QUORIN?', answer: 'В браузере на любом компьютере и в приложении для Windows.' },
    { question: 'Есть приложение для телефона?', answer: 'Пока нет, QUORIN открывается в мобильном браузере.' },
    { question: 'Как войти?', answer: 'По почте или через Steam.' },
    { question: 'Нужен номер телефона?', answer: 'Нет.' },
    { question: 'Сколько человек в голосовом канале?', answer: `До ${peopleInVoiceChannel()}.` },
    { question: 'Какой размер файла?', answer: `До ${megabytesPerFile()} МБ.` },
    { question: 'Сколько серверов можно создать?', answer: `До ${serversPerPerson()}.` },
    { question: 'Можно показать экран?', answer: 'Да, до 1440p и 60 кадров в секунду.' },
    { question: 'Кто может мне писать?', answer: 'Решаете вы в настройках приватности.' },
    { question: 'Есть шумоподавление?', answer: 'Да, в браузере и в приложении.' },
  ],
});
