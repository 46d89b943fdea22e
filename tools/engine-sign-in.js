// Signs in on the stand-in's sign-in page as its first member, by mail: one expression that pages
// of the browser engine evaluate (the idle benchmark, the program's Qt tests). A page runs it once;
// a second evaluation in the same page does nothing.
/* global window, document, HTMLInputElement */
(async () => {
  if (window.__quorinSigningIn) return true;
  window.__quorinSigningIn = true;
  const wait = async (find) => { for (let i = 0; i < 600; i += 1) { const found = find(); if (found) return found; await new Promise((r) => setTimeout(r, 50)); } throw new Error('not found'); };
  const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
  const field = (text) => [...document.querySelectorAll('label')].find((l) => l.textContent.includes(text))?.control;
  const type = (input, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  (await wait(() => button('Войти по почте'))).click();
  type(await wait(() => field('Логин или почта')), 'alice@example.test');
  type(await wait(() => field('Пароль')), 'пароль-алисы');
  (await wait(() => button('Войти'))).click();
  return true;
})()
