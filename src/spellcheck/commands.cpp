#include "src/spellcheck/commands.h"

#include <utility>

#include "src/lib/commands/command_runtime.h"
#include "src/lib/commands/reply.h"
#include "src/spellcheck/language_tags.h"
#include "src/spellcheck/word_gate.h"

namespace quorin::spellcheck {

namespace {

struct PageRequest {
  std::string word;
  std::vector<std::string> langs;
};

// The word and the languages worth the worker's time; none when the neutral answer is due at once.
// A missing or mistyped argument is refused as the command layer refuses it.
std::optional<PageRequest> take_request(shell::Invocation& call) {
  auto args = commands::arguments(call);
  auto word = args.text("word");
  auto langs = args.texts("langs");
  if (!word || !langs) {
    call.responder.reject(!word ? word.error() : langs.error());
    return std::nullopt;
  }
  PageRequest request{std::move(*word), requested_languages(*langs)};
  if (!validate_word(request.word) || request.langs.empty()) return PageRequest{};
  return request;
}

// Answers `neutral` when the request needs no worker or the blocking pool does not take the job.
// The job gets what is left of the wait when the pool takes it up.
template <class Job>
void on_pool(shell::Invocation& call, const Environment& environment, shell::Json neutral, Job job) {
  auto request = take_request(call);
  if (!request) return;
  if (request->langs.empty()) return (void)call.responder.resolve(std::move(neutral));
  auto responder = call.responder;
  const auto deadline = environment.now() + environment.wait;
  auto work = [responder, neutral, now = environment.now, deadline, job = std::move(job),
               request = std::move(*request)]() mutable {
    try {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now());
      responder.resolve(job(std::move(request), left));
    } catch (...) {
      responder.resolve(neutral);
    }
  };
  if (!command_runtime().spawn_blocking(std::move(work))) call.responder.resolve(std::move(neutral));
}

}  // namespace

void register_commands(commands::Registry& registry, Environment environment) {
  registry.add("spellcheck_word", [environment](shell::Invocation& call) {
    on_pool(call, environment, shell::Json::parse(unavailable().serialize()),
            [environment](PageRequest request, std::chrono::milliseconds left) {
              auto verdict =
                  check_word_blocking(environment.worker(), std::move(request.word), std::move(request.langs), left);
              return shell::Json::parse(verdict.serialize());
            });
  });
  registry.add("spellcheck_add", [environment](shell::Invocation& call) {
    on_pool(call, environment, shell::Json(false), [environment](PageRequest request, std::chrono::milliseconds left) {
      return shell::Json(
          add_word_blocking(environment.worker(), std::move(request.word), std::move(request.langs), left));
    });
  });
}

}  // namespace quorin::spellcheck
