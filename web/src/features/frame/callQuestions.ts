// The join's questions as the page's confirmation dialog asks them.
import { createElement } from 'react';
import { ConfirmDialog } from '../../kit/confirm';
import { provideCallQuestions } from '../../store/voice';

function askAgainBox(onChange: (ticked: boolean) => void) {
  return createElement(
    'label',
    { className: 'confirm-check' },
    createElement('input', { type: 'checkbox', onChange: (event: { target: { checked: boolean } }) => onChange(event.target.checked) }),
    ' Больше не спрашивать на этом устройстве',
  );
}

export function installCallQuestions(): () => void {
  return provideCallQuestions({
    async switchCall(message) {
      let ticked = false;
      const go = await ConfirmDialog({
        title: 'Перейти в другой разговор?',
        message,
        содержимое: askAgainBox((value) => (ticked = value)),
        confirmLabel: 'Перейти',
        cancelLabel: 'Остаться',
      });
      return { go, askAgain: !(go && ticked) };
    },
    enterBesideIgnored: (message) => ConfirmDialog({ title: 'Войти в разговор?', message, confirmLabel: 'Войти' }),
  });
}
