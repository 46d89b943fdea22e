#pragma once
// The argument glue's injected parameters and the four reply paths: at once (answered inside the
// dispatch call), posted (the finished outcome is delivered by a detached task), two-stage (a first
// stage refuses at once or hands its prepared work to a detached task) and task (decoding, body and
// reply all inside a detached task). Each call is answered exactly once.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/shell/app.h"
#include "platform/shell/invocation.h"
#include "records/expected.h"
#include "src/lib/commands/args.h"
#include "src/lib/commands/runtime.h"

namespace quorin::commands {

// A body's outcome: the value for the page, or the refusal text.
using Outcome = Read<Json>;

// The work a first stage prepared for its task.
using SecondStage = std::move_only_function<Outcome()>;

inline constexpr std::string_view kNotAWebviewWindow = "current webview is not a WebviewWindow";

// The calling window's label; refused when the call did not come from a window's own webview.
Read<std::string> calling_window(const shell::Invocation& call);

// A managed state object, found by its type; start-up registers every one before the first call.
template <class T>
std::shared_ptr<T> managed(const shell::Invocation& call) {
  return call.app->state().get<T>();
}

// The named arguments of the call.
inline Args arguments(const shell::Invocation& call) { return Args(call.command, call.body); }

// A channel argument as a handle that pushes into the calling page's channel of that number.
Read<shell::PageChannel> page_channel(const shell::Invocation& call, std::string_view key);
// An optional channel (`status`): none when absent or null; a malformed one is refused inside the
// argument wrapper.
Read<std::optional<shell::PageChannel>> optional_page_channel(const shell::Invocation& call, std::string_view key);

// A value as JSON, a refusal text as the failure.
void answer(const shell::Responder& responder, Outcome outcome);

// Runs `work` in a detached task that answers with its outcome. A failure escaping the work is
// answered as the shell answers a failed command, then reported by the runtime.
void answer_from_task(Runtime& runtime, const std::string& command, shell::Responder responder, SecondStage work);

// invoke::respond_ready: a detached task that delivers an outcome unchanged.
void respond_ready(Runtime& runtime, const shell::Invocation& call, Outcome outcome);

// Glue: `Outcome glue(shell::Invocation&)` decodes and runs the body.
template <class Glue>
void at_once(shell::Invocation& call, Glue&& glue) {
  answer(call.responder, glue(call));
}

template <class Glue>
void posted(Runtime& runtime, shell::Invocation& call, Glue&& glue) {
  respond_ready(runtime, call, glue(call));
}

// Glue: `Read<SecondStage> first_stage(shell::Invocation&)`.
template <class FirstStage>
void two_stage(Runtime& runtime, shell::Invocation& call, FirstStage&& first_stage) {
  Read<SecondStage> prepared = first_stage(call);
  if (!prepared) return answer(call.responder, records::fail(prepared.error()));
  answer_from_task(runtime, call.command, call.responder, std::move(*prepared));
}

// The whole call moves into the task before anything is decoded.
template <class Glue>
void task(Runtime& runtime, shell::Invocation& call, Glue glue) {
  std::string command = call.command;
  shell::Responder responder = call.responder;
  answer_from_task(runtime, command, std::move(responder),
                   [call = std::move(call), glue = std::move(glue)]() mutable { return glue(call); });
}

}  // namespace quorin::commands
