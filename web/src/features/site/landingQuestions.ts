// The landing's questions; the static home page carries the same pairs as structured data.
import type { RichText } from './guideRecord';

export interface Question {
  question: string;
  answer: RichText;
}

export const LANDING_QUESTIONS: readonly Question[] = [
  { question: 'Это бесплатно?', answer: ['Да. Голос, демонстрация экрана и размеры каналов не продаются; что стоит денег, собрано на странице ', { href: '/pricing', text: 'Цены' }, '.'] },
  { question: 'Нужно устанавливать приложение?', answer: 'Нет, QUORIN работает в браузере. Приложение для Windows добавляет рацию поверх игр, значок в трее и обновления.' },
  { question: 'А на телефоне работает?', answer: 'Да, в мобильном браузере. Отдельных приложений для iOS и Android пока нет.' },
  { question: 'Как войти?', answer: 'По почте или через Steam — номер телефона не нужен.' },
  { question: 'Как позвать друзей?', answer: 'Создайте сервер и отправьте ссылку-приглашение: друг откроет её в браузере.' },
  { question: 'Чем QUORIN отличается от других голосовых чатов?', answer: ['Качество связи одинаковое у всех и не продаётся. Подробно — в ', { href: '/sravnenie-golosovyh-chatov', text: 'сравнении по пунктам' }, '.'] },
  { question: 'Кто может мне писать и звонить?', answer: 'Решаете вы: все, только друзья или никто — в настройках приватности.' },
];
