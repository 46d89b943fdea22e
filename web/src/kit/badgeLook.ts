// How each platform badge looks and what it means; the keys, names and rows are the shared ones.
import { Code, Crown, Handshake, Heart, Lifebuoy, SealCheck, ShieldCheck, Star, UsersThree, type Icon } from '@phosphor-icons/react';
import { ЗВАНИЯ } from '../shared/wire/people';

interface Look {
  смысл: string;
  Mark: Icon;
  тон: string;
}

const LOOKS: Record<string, Look> = {
  подтверждён: { смысл: 'Площадка проверила, что профиль принадлежит этому человеку.', Mark: SealCheck, тон: '#4fa3f7' },
  официальный: { смысл: 'Официальный сервер проекта или сообщества.', Mark: ShieldCheck, тон: '#4fa3f7' },
  партнёр: { смысл: 'Сервер — партнёр площадки.', Mark: Handshake, тон: '#9a7cf2' },
  основатель: { смысл: 'Основал площадку QUORIN.', Mark: Crown, тон: '#f0b232' },
  команда: { смысл: 'Работает в команде площадки.', Mark: UsersThree, тон: '#f0a45c' },
  поддержка: { смысл: 'Отвечает на обращения в поддержку.', Mark: Lifebuoy, тон: '#3ba55c' },
  свой: { смысл: 'Свой человек: помогал площадке с первых дней.', Mark: Heart, тон: '#e5645d' },
  разработчик: { смысл: 'Делает ботов и приложения для площадки.', Mark: Code, тон: '#5dc1c7' },
  подписчик: { смысл: 'Поддерживает площадку подпиской.', Mark: Star, тон: '#e07ad8' },
};

export interface Badge extends Look {
  ключ: string;
  имя: string;
  подлинность: boolean;
}

export function badgeOf(key: string): Badge | null {
  const rank = ЗВАНИЯ.find((badge) => badge.ключ === key);
  const look = LOOKS[key];
  return rank && look ? { ...look, ключ: key, имя: rank.имя, подлинность: rank.ряд === 'подлинность' } : null;
}

export const badgeFooter = (badge: Badge): string => (badge.подлинность ? 'Проверено площадкой QUORIN' : 'Звание площадки QUORIN');
