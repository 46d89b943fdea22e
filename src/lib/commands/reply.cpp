#include "src/lib/commands/reply.h"

#include <exception>

namespace quorin::commands {

Read<std::string> calling_window(const shell::Invocation& call) {
  // One webview per window: a webview that is not its window's own is no webview window.
  if (call.window.empty() || call.webview != call.window) return records::fail(std::string(kNotAWebviewWindow));
  return call.window;
}

Read<shell::PageChannel> page_channel(const shell::Invocation& call, std::string_view key) {
  auto channel = arguments(call).channel(key, call.window);
  if (!channel) return records::fail(channel.error());
  return shell::PageChannel(channel->id, call.channels);
}

Read<std::optional<shell::PageChannel>> optional_page_channel(const shell::Invocation& call, std::string_view key) {
  auto number = arguments(call).optional_channel_number(key);
  if (!number) return records::fail(number.error());
  if (!*number) return std::optional<shell::PageChannel>{};
  return std::optional<shell::PageChannel>{shell::PageChannel(**number, call.channels)};
}

void answer(const shell::Responder& responder, Outcome outcome) {
  if (outcome)
    responder.resolve(std::move(*outcome));
  else
    responder.reject(outcome.error());
}

void answer_from_task(Runtime& runtime, const std::string& command, shell::Responder responder, SecondStage work) {
  auto spawned = runtime.spawn([command, responder, work = std::move(work)]() mutable {
    try {
      answer(responder, work());
    } catch (const std::exception& error) {
      responder.reject("Command " + command + " failed: " + error.what());
      throw;
    } catch (...) {
      responder.reject("Command " + command + " failed");
      throw;
    }
  });
  if (!spawned) responder.reject("Command " + command + " failed: the command runtime has stopped");
}

void respond_ready(Runtime& runtime, const shell::Invocation& call, Outcome outcome) {
  answer_from_task(runtime, call.command, call.responder,
                   [outcome = std::move(outcome)]() mutable { return std::move(outcome); });
}

}  // namespace quorin::commands
