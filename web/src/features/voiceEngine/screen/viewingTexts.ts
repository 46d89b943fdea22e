// Why a share a viewer waits for did not come, and what the viewer is told.
export type ShareRefusal = 'кодек' | 'нет-дорожки' | 'срок' | 'подписка';

export const refusalOfSdkCode = (code: unknown): ShareRefusal => (code === 1 ? 'кодек' : code === 2 ? 'нет-дорожки' : 'подписка');

const TEXTS: Record<ShareRefusal, string> = {
  кодек: 'Кодек этой демонстрации не поддерживается. Попросите ведущего перезапустить показ запасным способом.',
  'нет-дорожки': 'Демонстрация больше недоступна. Попросите ведущего запустить показ заново.',
  срок: 'Картинка демонстрации не пришла вовремя. Переподключите показ.',
  подписка: 'Не удалось подключить демонстрацию. Переподключите показ.',
};

export const shareRefusalText = (reason: ShareRefusal): string => TEXTS[reason];
