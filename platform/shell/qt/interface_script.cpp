#include "platform/shell/qt/interface_script.h"

#include "platform/shell/own_origin.h"
#include "platform/shell/qt/held_messages.h"
#include "platform/shell/types.h"

namespace quorin::shell::qt {

namespace {

// The channel can come up after the page's first scripts: calls wait in a queue until it does,
// and fail when it never does. The window's label and the address of the channels' held bytes come
// in as the function's arguments.
constexpr std::string_view script_body = R"js(
((windowLabel, heldPath) => {
  if (window.__QUORIN_INTERNALS__) return;
  const ChannelClient = QWebChannel;
  const pending = new Map();
  const queue = [];
  const handlers = new Map();
  const channels = new Map();
  let bridge = null;
  let attempts = 0;
  let nextCall = 1;
  let nextHandler = 1;
  let nextChannel = 1;

  const parse = (text) => {
    try { return JSON.parse(text); } catch (error) { return text; }
  };
  const send = (call) =>
    call.length > 3 ? bridge.invokeBytes(call[0], call[1], call[2], call[3]) : bridge.invoke(call[0], call[1], call[2]);

  // The channel carries text: raw bytes travel as base64, with the call's headers beside them.
  function base64(bytes) {
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
    return btoa(text);
  }

  // A channel travels in a call's arguments as its number; native code pushes into it until it
  // ends, and the page keeps it until then even when the caller holds it no more.
  function channel() {
    const id = nextChannel++;
    const made = Object.seal(Object.defineProperties({ onmessage: null }, {
      id: { value: id, enumerable: true },
      toJSON: { value: () => '__CHANNEL__:' + id },
    }));
    channels.set(id, { made, queue: [] });
    return made;
  }

  // Bytes wait on the shell's side under a key and are fetched whole from the own origin, which
  // also frees them there; the engine's fetch() does not reach the shell's schemes, a request
  // does. A channel hands its messages on in the order they were sent, so a record waits for the
  // bytes before it.
  const Request = XMLHttpRequest;
  function fetchHeld(key) {
    return new Promise((resolve, reject) => {
      const request = new Request();
      request.open('GET', heldPath + key);
      request.responseType = 'arraybuffer';
      request.onload = () => (request.status === 200 ? resolve(request.response) : reject(request.status));
      request.onerror = () => reject('network');
      request.send();
    });
  }

  function drain(id) {
    const open = channels.get(id);
    if (!open) return;
    while (open.queue.length > 0 && open.queue[0].ready) {
      const entry = open.queue.shift();
      if (entry.end) { channels.delete(id); return; }
      const handler = open.made.onmessage;
      if (entry.lost || typeof handler !== 'function') continue;
      try { handler(entry.value); } catch (error) { setTimeout(() => { throw error; }); }
    }
  }

  function channelMessage(id, kind, data) {
    const open = channels.get(id);
    if (kind === 'bytes' && !open) { fetchHeld(data).catch(() => undefined); return; }
    if (!open) return;
    const entry = { ready: kind !== 'bytes', end: kind === 'end', lost: false, value: kind === 'json' ? parse(data) : null };
    open.queue.push(entry);
    if (kind === 'bytes') {
      fetchHeld(data).then((bytes) => { entry.value = bytes; }, (error) => {
        entry.lost = true;
        console.error('[окно] сообщение канала ' + id + ' не получено: ' + error);
      }).then(() => { entry.ready = true; drain(id); });
    }
    drain(id);
  }

  function invoke(command, args, options) {
    return new Promise((resolve, reject) => {
      const id = String(nextCall++);
      let call;
      try {
        if (args instanceof Uint8Array || args instanceof ArrayBuffer) {
          const bytes = args instanceof Uint8Array ? args : new Uint8Array(args);
          call = [id, String(command), base64(bytes), JSON.stringify((options && options.headers) || {})];
        } else {
          let body = JSON.stringify(args === undefined ? {} : args);
          if (body === undefined) body = '{}';
          call = [id, String(command), body];
        }
      } catch (error) { reject(String(error)); return; }
      pending.set(id, { resolve, reject });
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
      object.replyBytes.connect((id, ok, key) => {
        const call = pending.get(id);
        if (!call) { fetchHeld(key).catch(() => undefined); return; }
        pending.delete(id);
        fetchHeld(key).then((bytes) => (ok ? call.resolve : call.reject)(bytes), (error) => call.reject('ответ не получен: ' + error));
      });
      object.event.connect(deliver);
      object.channelMessage.connect(channelMessage);
      bridge = object;
      for (const call of queue.splice(0)) send(call);
    });
  }

  const internals = Object.freeze({ invoke, listen, emit, channel, window: Object.freeze({ label: windowLabel }) });
  const shell = Object.freeze({ core: Object.freeze({ invoke }), event: Object.freeze({ listen, emit }) });
  // Configurable, so that a window's own start script (the login window's adapter) can put a
  // guarded interface in their place; pages cannot reach past the shell's checks either way.
  Object.defineProperty(window, '__QUORIN_INTERNALS__', { value: internals, configurable: true });
  Object.defineProperty(window, '__QUORIN__', { value: shell, configurable: true });
  connect();
})
)js";

}  // namespace

std::string interface_script(std::string_view window_label) {
  const std::string held_path = std::string(own_scheme) + "://" + std::string(own_host) + std::string(kHeldMessagePath);
  return std::string(script_body) + "(" + Json(std::string(window_label)).dump() + ", " + Json(held_path).dump() +
         ");\n";
}

}  // namespace quorin::shell::qt
