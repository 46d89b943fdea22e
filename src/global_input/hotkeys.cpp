#include "src/global_input/hotkeys.h"

#include <array>
#include <future>

#include "records/page_events.h"
#include "src/lib/windows/front.h"

namespace quorin::hotkeys {

namespace {

constexpr const char* main_label = "main";
constexpr auto worker_poll = std::chrono::milliseconds(200);

constexpr std::array<std::string_view, 8> modifier_names{
    "K:Alt", "K:AltGr", "K:MetaLeft", "K:MetaRight", "K:ShiftLeft", "K:ShiftRight", "K:ControlLeft", "K:ControlRight",
};

bool is_modifier(std::string_view name) {
  for (auto modifier : modifier_names) {
    if (modifier == name) return true;
  }
  return false;
}

bool is_accelerator(std::string_view text) { return text.size() >= 2 && text.starts_with("A:"); }

bool is_hid(std::string_view text) { return text.size() > 1 && text.starts_with("H:"); }

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::ptt:
      return "ptt";
    case Kind::mute:
      return "mute";
    case Kind::deafen:
      return "deafen";
  }
  return "";
}

std::string& raw_binding(HotkeyFields& fields, Kind kind) {
  return kind == Kind::mute ? fields.mute_binding : kind == Kind::deafen ? fields.deafen_binding : fields.ptt_binding;
}

std::optional<std::string>& accelerator(HotkeyFields& fields, Kind kind) {
  return kind == Kind::mute     ? fields.mute_accelerator
         : kind == Kind::deafen ? fields.deafen_accelerator
                                : fields.ptt_accelerator;
}

shell::Json hid_state_payload(const hid_input::HidStateReport& report) {
  shell::Json bindings = shell::Json::array();
  for (const auto& binding : report.bindings) {
    bindings.push_back({{"binding", binding.binding}, {"connected", binding.connected}});
  }
  return {{"armed", report.armed}, {"bindings", std::move(bindings)}, {"ready", report.ready}};
}

std::uint8_t want_flags(std::string_view payload) {
  auto value = shell::Json::parse(payload, nullptr, false);
  if (!value.is_object()) return 0;
  auto is_true = [&](const char* key) {
    auto found = value.find(key);
    return found != value.end() && found->is_boolean() && found->get<bool>();
  };
  return static_cast<std::uint8_t>((is_true("capture") ? hid_input::want_capture : 0) |
                                   (is_true("call") ? hid_input::want_call : 0));
}

}  // namespace

Hotkeys::Hotkeys(shell::App& app, Engines engines)
    : app_(app), engines_(std::move(engines)), raw_input_(engines_.keyboard_mouse), hid_(engines_.controllers) {
  callback_target_->hotkeys = this;
  for (Kind kind : {Kind::mute, Kind::deafen, Kind::ptt}) {
    auto [sender, receiver] = channel::make<std::string>();
    workers_.push_back(std::make_unique<Worker>(
        Worker{kind, std::move(sender), std::make_shared<channel::Receiver<std::string>>(std::move(receiver)), {}}));
  }
}

Hotkeys::~Hotkeys() { (void)stop(std::chrono::seconds(2)); }

void Hotkeys::start_workers() {
  for (auto& worker : workers_) {
    if (!worker->thread.joinable()) worker->thread = std::thread([this, w = worker.get()] { work(*w); });
  }
}

bool Hotkeys::stop(std::chrono::milliseconds limit) {
  stopping_.store(true);
  for (auto& worker : workers_) {
    if (worker->thread.joinable()) worker->thread.join();  // each notices within one poll
  }
  {
    // Waits for a callback already running; later ones find no target.
    std::lock_guard lock(callback_target_->mutex);
    callback_target_->hotkeys = nullptr;
  }
  release_accelerators();
  bool raw = raw_input_.stop(limit);
  bool hid = hid_.stop(limit);
  return raw && hid;
}

Handler Hotkeys::listener(std::string_view event) {
  auto gated = [](auto body) {
    return [body](shell::App& app, const shell::PageEvent& page_event) {
      if (login::login_in_front(app)) return;
      body(page_event);
    };
  };
  auto text_to = [this, gated](auto apply) {
    return gated([this, apply](const shell::PageEvent& page_event) {
      if (auto text = records::read_text_payload(page_event.payload)) apply(this, std::move(*text));
    });
  };
  auto capture = [this, gated](std::optional<std::string> kind) {
    return gated([this, kind](const shell::PageEvent&) { set_capture(kind); });
  };
  if (event == "ptt-set-binding") return text_to([](Hotkeys* self, std::string text) { self->set_ptt_binding(text); });
  if (event == "ptt-set-accel")
    return text_to([](Hotkeys* self, std::string text) { self->queue(Kind::ptt, std::move(text)); });
  if (event == "hotkey-set-mute")
    return text_to([](Hotkeys* self, std::string text) { self->queue(Kind::mute, std::move(text)); });
  if (event == "hotkey-set-deafen") {
    return text_to([](Hotkeys* self, std::string text) { self->queue(Kind::deafen, std::move(text)); });
  }
  if (event == "ptt-capture-start") return capture("ptt");
  if (event == "hotkey-capture-mute") return capture("mute");
  if (event == "hotkey-capture-deafen") return capture("deafen");
  if (event == "hotkey-capture-cancel") return capture(std::nullopt);
  if (event == "enable-global-input") return gated([this](const shell::PageEvent&) { enable_global_input(); });
  if (event == "hid-input-want") return gated([this](const shell::PageEvent& page_event) { want(page_event); });
  if (event == "hid-state-query")
    return gated([this](const shell::PageEvent&) { hid_.post(hid_input::hid_state_query); });
  return [](shell::App&, const shell::PageEvent&) {};
}

HotkeyFields Hotkeys::fields() {
  std::lock_guard lock(state_->mutex);
  return state_->fields;
}

void Hotkeys::send(const std::string& event, const shell::Json& payload) { (void)app_.emit(event, payload); }

void Hotkeys::set_ptt(bool pressed) {
  if (engines_.follow) engines_.follow(pressed);
  send("ptt", pressed);
}

void Hotkeys::set_capture(std::optional<std::string> kind) {
  std::lock_guard lock(state_->mutex);
  state_->fields.pending_capture = std::move(kind);
}

void Hotkeys::set_ptt_binding(const std::string& binding) {
  bool was_pressed = false;
  {
    std::lock_guard lock(state_->mutex);
    state_->fields.ptt_binding = binding;
    was_pressed = std::exchange(state_->fields.ptt_pressed, false);
  }
  hid_.post(hid_input::hid_reconfigure);
  if (was_pressed) set_ptt(false);
}

void Hotkeys::queue(Kind kind, std::string text) {
  for (auto& worker : workers_) {
    if (worker->kind == kind) (void)worker->sender.send(std::move(text));
  }
}

void Hotkeys::work(Worker& worker) {
  while (!stopping_.load()) {
    auto text = worker.receiver->receive(worker_poll);
    if (!text) continue;
    while (auto newer = worker.receiver->receive(std::chrono::milliseconds(0))) text = std::move(newer);
    if (worker.kind == Kind::ptt) {
      apply_ptt_accelerator(*text);
    } else {
      apply_toggle(worker.kind, *text);
    }
    changes_applied_.fetch_add(1);
  }
}

std::optional<std::string> Hotkeys::exchange_accelerator(const std::optional<std::string>& old, std::string_view wanted,
                                                         Kind kind, bool& failed) {
  if (old && *old == wanted) return old;
  shell::ShortcutHandler handler;
  if (kind == Kind::ptt) {
    handler = while_alive(
        [](Hotkeys& self, shell::ShortcutState state) { self.set_ptt(state == shell::ShortcutState::pressed); });
  } else {
    std::string event = kind == Kind::mute ? "hotkey-mute" : "hotkey-deafen";
    handler = while_alive([event](Hotkeys& self, shell::ShortcutState state) {
      if (state == shell::ShortcutState::pressed) self.send(event, nullptr);
    });
  }
  std::string text(wanted);
  if (!engines_.shortcuts || !engines_.shortcuts->register_shortcut(text, std::move(handler))) {
    failed = true;
    return old;
  }
  if (old) (void)engines_.shortcuts->unregister_shortcut(*old);
  return text;
}

shell::ShortcutHandler Hotkeys::while_alive(std::function<void(Hotkeys&, shell::ShortcutState)> body) {
  return [target = callback_target_, body = std::move(body)](shell::ShortcutState state) {
    std::lock_guard lock(target->mutex);
    if (target->hotkeys != nullptr) body(*target->hotkeys, state);
  };
}

// The keys go back to the session once nothing of ours answers them.
void Hotkeys::release_accelerators() {
  if (!engines_.shortcuts) return;
  std::lock_guard registration(registration_);
  std::vector<std::string> held;
  {
    std::lock_guard lock(state_->mutex);
    for (Kind kind : {Kind::ptt, Kind::mute, Kind::deafen}) {
      if (auto& accel = accelerator(state_->fields, kind)) held.push_back(*std::exchange(accel, std::nullopt));
    }
  }
  for (const auto& text : held) (void)engines_.shortcuts->unregister_shortcut(text);
}

void Hotkeys::apply_ptt_accelerator(const std::string& text) {
  std::lock_guard registration(registration_);
  std::optional<std::string> old;
  {
    std::lock_guard lock(state_->mutex);
    if (!text.empty()) state_->fields.ptt_binding.clear();
    state_->fields.ptt_pressed = false;
    old = std::exchange(state_->fields.ptt_accelerator, std::nullopt);
  }
  set_ptt(false);
  bool failed = false;
  std::optional<std::string> kept;
  if (is_accelerator(text)) {
    kept = exchange_accelerator(old, std::string_view(text).substr(2), Kind::ptt, failed);
  } else if (old && engines_.shortcuts) {
    (void)engines_.shortcuts->unregister_shortcut(*old);
  }
  {
    std::lock_guard lock(state_->mutex);
    state_->fields.ptt_accelerator = std::move(kept);
  }
  if (failed) send("hotkey-register-failed", shell::Json::array({"ptt", text}));
}

void Hotkeys::apply_toggle(Kind kind, const std::string& text) {
  std::lock_guard registration(registration_);
  std::optional<std::string> old;
  {
    std::lock_guard lock(state_->mutex);
    old = std::exchange(accelerator(state_->fields, kind), std::nullopt);
    raw_binding(state_->fields, kind) = is_accelerator(text) ? std::string() : text;
  }
  bool failed = false;
  std::optional<std::string> kept;
  if (is_accelerator(text)) {
    kept = exchange_accelerator(old, std::string_view(text).substr(2), kind, failed);
  } else if (old && engines_.shortcuts) {
    (void)engines_.shortcuts->unregister_shortcut(*old);
  }
  {
    std::lock_guard lock(state_->mutex);
    accelerator(state_->fields, kind) = std::move(kept);
  }
  if (failed) send("hotkey-register-failed", shell::Json::array({kind_name(kind), text}));
  hid_.post(hid_input::hid_reconfigure);
}

bool Hotkeys::main_focused() {
  auto answer = std::make_shared<std::promise<bool>>();
  auto focused = answer->get_future();
  app_.post([app = &app_, answer] {
    answer->set_value(app->window_exists(main_label) && app->window_focused(main_label).value_or(false));
  });
  if (focused.wait_for(engines_.focus_limit) != std::future_status::ready) return false;
  return focused.get();
}

void Hotkeys::on_input(std::string name, bool pressed) {
  std::unique_lock lock(state_->mutex);
  auto& f = state_->fields;
  // The focus is the main thread's to read; it is asked with the record unlocked.
  std::optional<bool> focused;
  while (f.pending_capture && !focused) {
    lock.unlock();
    focused = main_focused();
    lock.lock();
  }
  if (f.pending_capture) {
    if (*focused && pressed) {
      if (is_modifier(name)) return;
      auto kind = *std::exchange(f.pending_capture, std::nullopt);
      if (kind == "ptt") {
        f.ptt_binding = name;
        f.ptt_pressed = false;
        send("ptt-captured", name);
      } else {
        send(kind == "mute" ? "hotkey-captured-mute" : "hotkey-captured-deafen", name);
      }
      return;
    }
    if (*focused) {
      if (f.ptt_pressed && name == f.ptt_binding) {
        f.ptt_pressed = false;
        set_ptt(false);
      }
      return;
    }
    f.pending_capture.reset();
    send("hotkey-capture-aborted", nullptr);
  }
  if (!pressed) {
    if (!f.ptt_binding.empty() && f.ptt_pressed && name == f.ptt_binding) {
      f.ptt_pressed = false;
      set_ptt(false);
    }
    return;
  }
  if (!f.ptt_binding.empty() && !f.ptt_pressed && name == f.ptt_binding) {
    f.ptt_pressed = true;
    set_ptt(true);
  }
  if (!f.mute_binding.empty() && name == f.mute_binding) send("hotkey-mute", nullptr);
  if (!f.deafen_binding.empty() && name == f.deafen_binding) send("hotkey-deafen", nullptr);
}

std::pair<std::vector<std::string>, bool> Hotkeys::hid_wanted() {
  std::lock_guard lock(state_->mutex);
  const auto& f = state_->fields;
  std::vector<std::string> wanted;
  for (const auto* binding : {&f.ptt_binding, &f.mute_binding, &f.deafen_binding}) {
    if (is_hid(*binding)) wanted.push_back(*binding);
  }
  return {wanted, f.pending_capture.has_value()};
}

void Hotkeys::want(const shell::PageEvent& event) {
  hid_.set_want(want_flags(event.payload));
  hid_.post(hid_input::hid_reconfigure);
}

void Hotkeys::enable_global_input() {
  if (global_input_started_->exchange(true)) {
    (void)app_.emit_to(main_label, "global-input-ready", true);
    return;
  }
  raw_input_.start(app_, global_input_started_,
                   [this](std::string name, bool pressed) { on_input(std::move(name), pressed); });
  hid_input::HidCallbacks callbacks;
  callbacks.event = [this](std::string name, bool pressed) { on_input(std::move(name), pressed); };
  callbacks.wanted = [this] { return hid_wanted(); };
  callbacks.state = [this](const hid_input::HidStateReport& report) {
    (void)app_.emit_to(main_label, "hid-state", hid_state_payload(report));
  };
  hid_.start(std::move(callbacks));
}

}  // namespace quorin::hotkeys
