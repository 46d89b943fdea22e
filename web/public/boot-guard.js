// Guarantees that nobody stares at an empty window: if the application has not drawn anything in
// time, or a file failed to load, the splash gives way to a panel that says what broke.
(function () {
  var path = location.pathname;
  if (path === '/overlay' || (path === '/index.html' && location.search === '?overlay=1')) {
    var splash = document.getElementById('boot');
    if (splash) splash.remove();
    return;
  }

  var TIPS = 12;
  var problem = null;
  var started = Date.now();

  function remember(found) {
    if (!problem) problem = found;
  }

  function schedule(ms) {
    setTimeout(check, ms);
  }

  window.addEventListener('error', function (event) {
    var target = event.target;
    if (target && target !== window && (target.src || target.href)) {
      remember({ what: 'не загрузился файл', message: String(target.src || target.href) });
    } else {
      var error = event.error;
      remember({
        what: 'ошибка',
        message: String((error && error.message) || event.message || ''),
        where: event.filename ? event.filename + (event.lineno ? ':' + event.lineno : '') : undefined,
        stack: error && error.stack ? String(error.stack) : undefined
      });
    }
    schedule(1200);
  }, true);

  window.addEventListener('unhandledrejection', function (event) {
    var reason = event.reason;
    var text = String((reason && reason.message) || reason);
    if (/dynamically imported module|Importing a module script failed|Unable to preload CSS for/i.test(text)) {
      var address = text.match(/https?:\/\/[^\s'"]+|\/[^\s'"]*\.css/);
      remember({ what: 'не загрузился файл', message: address ? address[0] : text });
      schedule(1200);
      return;
    }
    remember({ what: 'необработанный отказ', message: text, stack: reason && reason.stack ? String(reason.stack) : undefined });
  });

  function removeStatic() {
    var node = document.getElementById('qz-static');
    if (node) node.remove();
    return !!node;
  }
  if (!removeStatic() && document.body && typeof MutationObserver === 'function') {
    var watcher = new MutationObserver(function () {
      if (removeStatic()) watcher.disconnect();
    });
    watcher.observe(document.body, { childList: true });
    document.addEventListener('DOMContentLoaded', function () { watcher.disconnect(); });
  }

  var tips = document.querySelector('#boot .boot-tips');
  var index;
  try {
    index = ((Number(localStorage.getItem('boot-tip')) || 0) + 1) % TIPS;
    localStorage.setItem('boot-tip', String(index));
  } catch (error) {
    index = 0;
  }
  if (tips) tips.setAttribute('data-tip', String(index));

  function element(tag, style, text) {
    var node = document.createElement(tag);
    node.setAttribute('style', style);
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function check() {
    var root = document.getElementById('root');
    if (!root || root.childNodes.length > 0) return;
    var splash = document.getElementById('boot');
    if (splash) splash.remove();
    removeStatic();
    var detail = problem
      ? problem.what + ': ' + problem.message + (problem.where ? ' (' + problem.where + ')' : '') + (problem.stack ? '\n\n' + problem.stack : '')
      : 'приложение не запустилось, и ошибку поймать не удалось';
    var panel = element('div', 'min-height:100vh;display:grid;place-items:center;padding:24px;box-sizing:border-box;background:#171310;color:#ece7e1;font:15px/1.6 ui-sans-serif,system-ui,"Segoe UI",Roboto,sans-serif');
    panel.setAttribute('role', 'alert');
    var body = element('div', 'max-width:520px;width:100%');
    body.appendChild(element('h1', 'margin:0 0 8px;font-size:20px;font-weight:700;letter-spacing:-0.01em', 'Не удалось открыть QUORIN'));
    body.appendChild(element('p', 'margin:0 0 12px;color:#a89f95', 'Приложение не запустилось. Ниже — что именно сломалось; покажите это сообщение, если будете писать в поддержку.'));
    body.appendChild(element('pre', 'margin:0 0 16px;padding:12px;font:12px/1.5 ui-monospace,monospace;border:1px solid #2c2620;border-radius:10px;background:#1c1815;color:#d8cfc5;max-height:220px;overflow:auto;white-space:pre-wrap;word-break:break-word', detail));
    var reload = element('button', 'background:#f0a45c;color:#14110e;font-weight:700;border:0;border-radius:10px;padding:10px 18px;margin-right:8px;cursor:pointer', 'Перезагрузить');
    reload.type = 'button';
    reload.addEventListener('click', function () { location.reload(); });
    var reset = element('button', 'background:transparent;color:#ece7e1;border:1px solid #2c2620;border-radius:10px;padding:10px 18px;cursor:pointer', 'Сбросить данные на устройстве');
    reset.type = 'button';
    reset.addEventListener('click', function () {
      try { localStorage.clear(); } catch (error) { /* ignored */ }
      try { sessionStorage.clear(); } catch (error) { /* ignored */ }
      var done = function () { location.reload(); };
      try {
        if (navigator.serviceWorker && navigator.serviceWorker.getRegistrations) {
          navigator.serviceWorker.getRegistrations().then(function (all) {
            return Promise.all(all.map(function (registration) { return registration.unregister(); }));
          }).then(done, done);
          return;
        }
      } catch (error) { /* fall through */ }
      done();
    });
    body.appendChild(reload);
    body.appendChild(reset);
    panel.appendChild(body);
    root.appendChild(panel);
    try {
      var internals = window.__QUORIN_INTERNALS__;
      if (internals && typeof internals.emit === 'function') {
        Promise.resolve(internals.emit('ui-ready')).catch(function () {});
      }
    } catch (error) { /* ignored */ }
  }

  schedule(Math.max(0, 8000 - (Date.now() - started)));
})();
