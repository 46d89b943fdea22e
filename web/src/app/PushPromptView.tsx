// The strip in the top rail that invites a person to turn notifications on, or tells them how.
import { useEffect, useRef, useState } from 'react';
import { hostPermission, isPhoneHost, postToHost } from '../services/bridge/phoneHost';
import { browserPushSupported } from '../services/push/pushEnvironment';
import { pushRefusalText } from '../services/push/pushOutcomes';
import { capturePushOwner } from '../services/push/pushOwner';
import { refreshPushSubscription, subscribeToPush } from '../services/push/pushSubscription';
import { appleOutsideHomeScreen, delayedVariant, dismissPrompt, promptDismissed, type PromptVariant } from '../services/push/promptChoice';

const PROMPT_DELAY_MS = 90_000;

const browserPermission = (): NotificationPermission | null => (typeof Notification === 'undefined' ? null : Notification.permission);

export default function PushPromptView() {
  const [variant, setVariant] = useState<PromptVariant | null>(null);
  const [dismissed, setDismissed] = useState(promptDismissed);
  const [failure, setFailure] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const mounted = useRef(true);
  const inHost = isPhoneHost();

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    if (!inHost) return;
    const follow = () => setVariant(hostPermission() === 'denied' ? 'blocked' : null);
    follow();
    window.addEventListener('quorin-native-permission', follow);
    return () => window.removeEventListener('quorin-native-permission', follow);
  }, [inHost]);

  useEffect(() => {
    if (inHost) return;
    const look = () => {
      const permission = browserPermission();
      if (permission === 'granted') {
        setVariant(null);
        void refreshPushSubscription();
      } else if (permission === 'denied') setVariant('blocked');
    };
    look();
    const timer = setTimeout(() => setVariant(delayedVariant(browserPushSupported(), browserPermission(), appleOutsideHomeScreen())), PROMPT_DELAY_MS);
    window.addEventListener('focus', look);
    document.addEventListener('visibilitychange', look);
    return () => {
      clearTimeout(timer);
      window.removeEventListener('focus', look);
      document.removeEventListener('visibilitychange', look);
    };
  }, [inHost]);

  if (dismissed || variant === null) return null;

  const dismiss = () => {
    dismissPrompt();
    setDismissed(true);
  };
  const checkAgain = () => {
    if (browserPermission() !== 'granted') return;
    setVariant(null);
    void refreshPushSubscription();
  };
  const enable = async () => {
    if (busy) return;
    setBusy(true);
    setFailure(null);
    const owner = capturePushOwner();
    const outcome = await subscribeToPush(owner.current);
    owner.release();
    if (!mounted.current) return;
    setBusy(false);
    if (outcome === null) dismiss();
    else if (outcome === 'запрещено' || browserPermission() === 'denied') setVariant('blocked');
    else setFailure(pushRefusalText(outcome));
  };

  return (
    <section className="push-prompt" data-push-prompt={variant} aria-label="Уведомления">
      {variant === 'enable' ? (
        <>
          <p>Включите уведомления, чтобы не пропускать сообщения и звонки, даже когда вкладка закрыта.</p>
          {failure ? <p role="alert">{failure}</p> : null}
          <button type="button" className="primary" disabled={busy} onClick={() => void enable()}>
            Включить
          </button>
        </>
      ) : variant === 'blocked' ? (
        inHost ? (
          <>
            <p>Уведомления для приложения выключены в настройках телефона.</p>
            <button type="button" className="primary" onClick={() => postToHost({ type: 'notification-settings' })}>
              Открыть настройки
            </button>
          </>
        ) : (
          <>
            <p>{pushRefusalText('запрещено')}</p>
            <button type="button" onClick={checkAgain}>
              Проверить снова
            </button>
          </>
        )
      ) : (
        <p>На iPhone и iPad уведомления приходят только от сайта на экране «Домой»: нажмите «Поделиться», затем «На экран „Домой“».</p>
      )}
      <button type="button" onClick={dismiss}>
        Не сейчас
      </button>
    </section>
  );
}
