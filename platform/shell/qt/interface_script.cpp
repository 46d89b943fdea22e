#include "platform/shell/qt/interface_script.h"

namespace quorin::shell::qt {

// The channel can come up after the page's first scripts: calls wait in a queue until it does,
// and fail when it never does.
const std::string_view interface_script = R"js(
(() => {
  if (window.__QUORIN_INTERNALS__) return;
  const ChannelClient = QWebChannel;
  const pending = new Map();
  const queue = [];
  const handlers = new Map();
  let bridge = null;
  let attempts = 0;
  let nextCall = 1;
  let nextHandler = 1;

  const parse = (text) => {
    try { return JSON.parse(text); } catch (error) { return text; }
  };
  const send = (call) => bridge.invoke(call[0], call[1], call[2]);

  function invoke(command, args) {
    return new Promise((resolve, reject) => {
      let body;
      try { body = JSON.stringify(args === undefined ? {} : args); } catch (error) { reject(String(error)); return; }
      if (body === undefined) body = '{}';
      const id = String(nextCall++);
      pending.set(id, { resolve, reject });
      const call = [id, String(command), body];
      if (bridge) send(call); else queue.push(call);
    });
  }

  function deliver(name, payload) {
    const listeners = handlers.get(name);
    if (!listeners) return;
    const value = parse(payload);
    for (const [id, handler] of [...listeners]) {
      try { handler({ event: name, id, payload: value }); } catch (error) { setTimeout(() => { throw error; }); }
    }
  }

  function listen(event, handler) {
    const id = nextHandler++;
    let listeners = handlers.get(event);
    if (!listeners) { listeners = new Map(); handlers.set(event, listeners); }
    listeners.set(id, handler);
    const unlisten = () => {
      const current = handlers.get(event);
      if (!current || !current.delete(id)) return Promise.resolve();
      return invoke('plugin:event|unlisten', { event, eventId: id }).then(() => undefined);
    };
    return invoke('plugin:event|listen', { event, handler: id }).then(
      () => unlisten,
      (error) => { listeners.delete(id); throw error; });
  }

  function emit(event, payload) {
    return invoke('plugin:event|emit', { event, payload: payload === undefined ? null : payload }).then(() => undefined);
  }

  function giveUp() {
    const failure = 'shell channel unavailable';
    queue.splice(0);
    for (const call of pending.values()) call.reject(failure);
    pending.clear();
  }

  function connect() {
    if (bridge) return;
    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
      if (++attempts > 2000) { giveUp(); return; }
      setTimeout(connect, 5);
      return;
    }
    new ChannelClient(qt.webChannelTransport, (channel) => {
      const object = channel.objects.quorin;
      object.reply.connect((id, ok, value) => {
        const call = pending.get(id);
        if (!call) return;
        pending.delete(id);
        (ok ? call.resolve : call.reject)(parse(value));
      });
      object.event.connect(deliver);
      bridge = object;
      for (const call of queue.splice(0)) send(call);
    });
  }

  const internals = Object.freeze({ invoke, listen, emit });
  const shell = Object.freeze({ core: Object.freeze({ invoke }), event: Object.freeze({ listen, emit }) });
  // Configurable, so that a window's own start script (the login window's adapter) can put a
  // guarded interface in their place; pages cannot reach past the shell's checks either way.
  Object.defineProperty(window, '__QUORIN_INTERNALS__', { value: internals, configurable: true });
  Object.defineProperty(window, '__QUORIN__', { value: shell, configurable: true });
  connect();
})();
)js";

}  // namespace quorin::shell::qt
