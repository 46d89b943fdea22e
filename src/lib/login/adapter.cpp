#include "src/lib/login/adapter.h"

#include "base/json.h"

namespace quorin::login {

namespace {

constexpr std::string_view origin_placeholder = "__LOGIN_ORIGIN__";
constexpr std::string_view trip_placeholder = "__LOGIN_TRIP__";

// One function of (origin, trip); the placeholders occur once each, in the final call.
constexpr std::string_view script = R"js((function (origin, trip) {
  'use strict';
  if (window.top !== window.self || window.location.origin !== origin) return;
  var shell = window.__QUORIN_INTERNALS__;
  var outer = window.__QUORIN__;
  if (!shell || typeof shell.emit !== 'function' || typeof shell.invoke !== 'function') return;
  if (!outer || !outer.event || !outer.core) return;
  var invoke = shell.invoke.bind(shell);
  Object.defineProperty(window, '__QUOVAL_LOGIN_TRIP__', { value: trip, writable: false, configurable: false });
  var pendingToken = null;
  var finished = false;
  var overlay = null;
  function denied() { return new Error('login denied'); }
  function moved() { return window.location.origin !== origin; }
  function call(command, args) {
    return Promise.resolve().then(function () { return invoke(command, args); })
      .then(function (reply) { return reply === true; }, function () { return false; });
  }
  function removeOverlay() {
    if (overlay && overlay.parentNode) overlay.parentNode.removeChild(overlay);
    overlay = null;
  }
  function showOverlay(token) {
    removeOverlay();
    var cover = document.createElement('div');
    cover.className = 'splash splash-dead';
    cover.style.position = 'fixed';
    cover.style.inset = '0';
    cover.style.zIndex = '2147483647';
    cover.style.background = 'var(--bg, #171717)';
    var box = document.createElement('div');
    box.className = 'splash-message';
    box.setAttribute('role', 'alert');
    var text = document.createElement('p');
    text.textContent = 'Не удалось завершить вход в приложение. Данные входа могли не сохраниться. Нажмите «Повторить».';
    var retry = document.createElement('button');
    retry.type = 'button';
    retry.className = 'btn btn-primary';
    retry.textContent = 'Повторить';
    retry.addEventListener('click', function () { complete(token).catch(function () {}); });
    box.appendChild(text);
    box.appendChild(retry);
    cover.appendChild(box);
    (document.body || document.documentElement).appendChild(cover);
    overlay = cover;
    retry.focus();
  }
  function complete(token) {
    if (finished || moved()) return Promise.reject(denied());
    finished = true;
    removeOverlay();
    return call('finish_app_login', { token: token, trip: trip }).then(function (ok) {
      if (ok) return;
      finished = false;
      showOverlay(token);
      throw denied();
    });
  }
  function emit(event, payload) {
    if (moved() || finished) return Promise.reject(denied());
    if (event === 'ui-ready') {
      return call('login_ui_ready', { trip: trip }).then(function (ok) { if (!ok) throw denied(); });
    }
    if (event === 'open-document') {
      if (typeof payload !== 'string') return Promise.reject(denied());
      return call('open_login_document', { trip: trip, url: payload }).then(function (ok) { if (!ok) throw denied(); });
    }
    if (event === 'app-token-store') {
      if (pendingToken !== null || typeof payload !== 'string' || payload.length === 0 || payload.length > 4096) {
        return Promise.reject(denied());
      }
      pendingToken = payload;
      return Promise.resolve();
    }
    if (event === 'app-logged-in' && pendingToken !== null) {
      var token = pendingToken;
      pendingToken = null;
      return complete(token);
    }
    return Promise.reject(denied());
  }
  // No event reaches the shell's own event interface: both ways to it now lead to `emit`.
  Object.defineProperty(window, '__QUORIN_INTERNALS__', {
    value: Object.freeze({ invoke: shell.invoke, listen: shell.listen, emit: emit }), writable: false, configurable: false
  });
  Object.defineProperty(window, '__QUORIN__', {
    value: Object.freeze({ core: outer.core, event: Object.freeze({ listen: outer.event.listen, emit: emit }) }),
    writable: false, configurable: false
  });
})(__LOGIN_ORIGIN__, __LOGIN_TRIP__);
)js";

void replace_once(std::string& text, std::string_view placeholder, const std::string& value) {
  auto at = text.rfind(placeholder);
  text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string adapter_script(std::string_view origin, std::string_view trip) {
  std::string text(script);
  replace_once(text, origin_placeholder, nlohmann::json(std::string(origin)).dump());
  replace_once(text, trip_placeholder, "'" + std::string(trip) + "'");
  return text;
}

}  // namespace quorin::login
