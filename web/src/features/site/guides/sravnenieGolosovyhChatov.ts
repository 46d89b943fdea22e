// A neutral placeholder: the page kind is built, its claims are left to those who can source them.
import type { GuideRecord } from '../guideRecord';
import { peopleInVoiceChannel, DRAFT_TEXT } from './phrases';

export default (): GuideRecord => ({
  path: '/sravnenie-golosovyh-chatov',
  h1: ['Сравнение', 'голосовых чатов'],
  lede: 'Голос, показ экрана, серверы и роли, файлы, приватность и то, что стоит денег — по пунктам.',
  panel: { tone: '', reverse: false, art: 'free', title: ['СВЯЗЬ', 'НЕ ПРОДАЁТСЯ.'], text: 'Что однажды вышло бесплатным, остаётся бесплатным навсегда.' },
  sections: [
    {
      id: 'po-punktam',
      title: 'По пунктам',
      blocks: [
        {
          kind: 'compare',
          caption: 'Черновик сравнения: столбец другого сервиса будет заполнен по источникам.',
          rival: 'Другой сервис',
          rows: [
            { what: 'Голосовой канал', quorin: `до ${peopleInVoiceChannel()}`, rival: '—', sources: [] },
            { what: 'Показ экрана', quorin: '1440p, 60 кадров в секунду', rival: '—', sources: [] },
          ],
        },
      ],
    },
    { id: 'gde-silnee', title: 'Где кто сильнее', blocks: [{ kind: 'split', columns: [{ title: 'QUORIN', items: ['Качество связи одинаковое у всех.'] }, { title: 'Другие', items: [DRAFT_TEXT] }] }] },
    { id: 'kak-sveryali', title: 'Как сверяли', blocks: [{ kind: 'p', text: DRAFT_TEXT }] },
  ],
  faq: [
    { question: 'Откуда данные сравнения?', answer: DRAFT_TEXT },
    { question: 'Голос в QUORIN платный?', answer: 'Нет, качество голоса одинаковое у всех.' },
    { question: 'Показ экрана платный?', answer: 'Нет.' },
    { question: 'Где посмотреть цены?', answer: [{ href: '/pricing', text: 'Цены' }] },
  ],
});
