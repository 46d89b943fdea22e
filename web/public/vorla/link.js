// The return page of the sibling service's link: it takes the code and state from the address
// fragment (never the query), drops them from the address at once and hands them to QUORIN.
(() => {
  const SHAPE = /^[A-Za-z0-9_-]{22,128}$/;
  const PAUSES = [1500, 4000, 8000];
  const BUDGET_MS = 100000;
  const LIMIT_MS = 12000;
  const windowElement = document.querySelector('.window');
  const show = (state, title, text) => {
    windowElement.dataset.state = state;
    document.getElementById('title').textContent = title;
    document.getElementById('text').textContent = text;
  };
  const fields = new URLSearchParams(location.hash.slice(1));
  history.replaceState(null, '', location.pathname);
  const state = fields.get('state') || '';
  const denied = fields.get('error') === 'denied';
  const code = fields.get('code') || '';
  if (!SHAPE.test(state) || (!denied && !SHAPE.test(code))) {
    show('failed', 'Ссылка неполная', 'Вернитесь в QUORIN и нажмите «Подключить» ещё раз.');
    return;
  }
  if (denied) show('denied', 'Подключение отменено', 'Вы не дали доступ. Эту вкладку можно закрыть.');
  const body = JSON.stringify(denied ? { state, denied: true } : { state, code });
  const started = Date.now();
  const send = async () => {
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), LIMIT_MS);
    try {
      return await fetch('/auth/vorla/link/relay', { method: 'POST', headers: { 'content-type': 'application/json' }, body, credentials: 'omit', cache: 'no-store', referrerPolicy: 'no-referrer', signal: controller.signal });
    } catch {
      return null;
    } finally {
      clearTimeout(timer);
    }
  };
  const retryAfterMs = (response) => {
    const seconds = Number(response.headers.get('retry-after'));
    return Number.isFinite(seconds) && seconds > 0 ? seconds * 1000 : 0;
  };
  (async () => {
    for (let attempt = 0; ; attempt += 1) {
      const response = await send();
      if (response && response.status === 204) {
        if (denied) return;
        show('done', 'Vorla подключён', 'Вернитесь в QUORIN — музыка уже там. Эту вкладку можно закрыть.');
        setTimeout(() => window.close(), 1500);
        return;
      }
      const retryable = !response || response.status === 429 || response.status === 502 || response.status === 503 || response.status === 504;
      const pause = attempt < PAUSES.length ? Math.max(PAUSES[attempt], response && response.status === 429 ? retryAfterMs(response) : 0) : null;
      if (!retryable || pause === null || Date.now() - started + pause > BUDGET_MS) {
        if (response && response.status === 429) show('failed', 'Слишком часто', 'Подождите минуту и начните подключение заново в QUORIN.');
        else if (!response) show('failed', 'Нет связи с QUORIN', 'Проверьте сеть и начните подключение заново в QUORIN.');
        else if (retryable) show('failed', 'Нет связи с QUORIN', 'Проверьте сеть и начните подключение заново в QUORIN.');
        else show('failed', 'Не получилось', 'Вернитесь в QUORIN и нажмите «Подключить» ещё раз.');
        return;
      }
      if (!denied) document.getElementById('text').textContent = 'Нет ответа от QUORIN — пробуем ещё раз…';
      await new Promise((resolve) => setTimeout(resolve, pause));
    }
  })();
})();
