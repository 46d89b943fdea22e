// What a failed join tells the user, and whether trying again may help.
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import { microphoneFailureText } from '../../services/refusals/captureRefusalTexts';
import { GrantRefusal } from './grant';

export interface JoinFailure {
  text: string;
  /** The service refused the grant for now (busy or failing): the ladder may keep trying while online. */
  retryable: boolean;
  grantRefusal: boolean;
  /** The signalling link could not be reached: a hand join tries once more. */
  signalling: boolean;
  /** The browser refused the microphone itself. */
  micRefused: boolean;
  /** A microphone fault: the user may pick another one. */
  micFault: boolean;
}

const REMOVED = 'Вы отключены от голосового канала';
const UNREACHABLE_IN_TAB = 'Не удалось связаться с голосовым сервером. Проверьте интернет и обновите страницу: если приложение обновилось, старая вкладка к нему уже не подключится';
// The program has no tab to reload and no older tab left behind.
const UNREACHABLE_IN_PROGRAM = 'Не удалось связаться с голосовым сервером. Проверьте интернет и войдите в звонок снова.';
const NOT_CONNECTED = 'Не удалось подключиться. Повторите вход в звонок.';
const SIGNALLING = /signal connection|failed to fetch|unreachable/;

export function joinFailure(error: unknown): JoinFailure {
  const plain = { retryable: false, grantRefusal: false, signalling: false, micRefused: false, micFault: false };
  if (error instanceof GrantRefusal) return { ...plain, text: error.message, retryable: error.retryable, grantRefusal: true };
  const name = error instanceof Error ? error.name : '';
  const message = error instanceof Error ? error.message : String(error);
  if (name === 'СнятСКомнатыПриВходе') return { ...plain, text: REMOVED };
  const micRefused = name === 'NotAllowedError' || name === 'SecurityError';
  const micText = microphoneFailureText(name, message, false);
  if (micText) return { ...plain, text: micText, micRefused, micFault: !micRefused };
  const lower = message.toLowerCase();
  const signalling = SIGNALLING.test(lower);
  const unreachable = isDesktopShell() ? UNREACHABLE_IN_PROGRAM : UNREACHABLE_IN_TAB;
  return { ...plain, text: signalling || lower.includes('connect timeout') ? unreachable : NOT_CONNECTED, micRefused, signalling };
}
