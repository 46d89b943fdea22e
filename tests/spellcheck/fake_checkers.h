#pragma once
// Checkers a test scripts: a factory over a fixed language list whose checkers answer with the
// errors and suggestions the test gave, and remember every word they were asked about or given.
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/spellcheck/checkers.h"

namespace quorin::spellcheck::testing {

using checkers::CorrectiveAction;
using checkers::Failure;

class ListStrings final : public checkers::Strings {
 public:
  explicit ListStrings(std::vector<std::string> items, bool fail_at_end = false)
      : items_(std::move(items)), fail_at_end_(fail_at_end) {}
  std::expected<std::optional<std::string>, Failure> next() override {
    if (at_ < items_.size()) return std::optional<std::string>(items_[at_++]);
    if (fail_at_end_) return std::unexpected("list failed");
    return std::optional<std::string>();
  }

 private:
  std::vector<std::string> items_;
  bool fail_at_end_;
  std::size_t at_ = 0;
};

// An error list that may go on forever (`repeat_last`) or fail to read.
class ListErrors final : public checkers::SpellingErrors {
 public:
  using Action = std::expected<CorrectiveAction, Failure>;
  ListErrors(std::vector<Action> actions, bool repeat_last, bool read_fails)
      : actions_(std::move(actions)), repeat_last_(repeat_last), read_fails_(read_fails) {}
  std::expected<std::optional<Action>, Failure> next() override {
    if (read_fails_) return std::unexpected("read failed");
    if (at_ < actions_.size()) return std::optional<Action>(actions_[at_++]);
    if (repeat_last_ && !actions_.empty()) return std::optional<Action>(actions_.back());
    return std::optional<Action>();
  }

 private:
  std::vector<Action> actions_;
  bool repeat_last_;
  bool read_fails_;
  std::size_t at_ = 0;
};

struct Script {
  std::vector<ListErrors::Action> errors{CorrectiveAction::get_suggestions};
  bool errors_repeat = false;
  bool error_read_fails = false;
  std::vector<std::string> suggestions;
  // Set: every check waits until the future is ready.
  std::shared_future<void> hold;
};

struct Record {
  std::mutex mutex;
  std::vector<std::string> created;                          // tags, in order
  std::vector<std::pair<std::string, std::string>> checked;  // tag, word
  std::vector<std::pair<std::string, std::string>> added;    // tag, word
};

class ScriptedChecker final : public checkers::Checker {
 public:
  ScriptedChecker(std::string tag, Script script, std::shared_ptr<Record> record)
      : tag_(std::move(tag)), script_(std::move(script)), record_(std::move(record)) {}
  std::expected<std::unique_ptr<checkers::SpellingErrors>, Failure> check(std::string_view word) override {
    if (script_.hold.valid()) script_.hold.wait();
    {
      std::lock_guard lock(record_->mutex);
      record_->checked.emplace_back(tag_, word);
    }
    return std::make_unique<ListErrors>(script_.errors, script_.errors_repeat, script_.error_read_fails);
  }
  std::expected<std::unique_ptr<checkers::Strings>, Failure> suggest(std::string_view) override {
    return std::make_unique<ListStrings>(script_.suggestions);
  }
  std::expected<void, Failure> add(std::string_view word) override {
    std::lock_guard lock(record_->mutex);
    record_->added.emplace_back(tag_, word);
    return {};
  }

 private:
  std::string tag_;
  Script script_;
  std::shared_ptr<Record> record_;
};

class ScriptedFactory final : public checkers::Factory {
 public:
  ScriptedFactory(std::vector<std::string> languages, std::map<std::string, Script> scripts,
                  std::shared_ptr<Record> record)
      : languages_(std::move(languages)), scripts_(std::move(scripts)), record_(std::move(record)) {}
  std::expected<std::unique_ptr<checkers::Strings>, Failure> languages() override {
    return std::make_unique<ListStrings>(languages_);
  }
  std::expected<std::unique_ptr<checkers::Checker>, Failure> create(std::string_view tag) override {
    {
      std::lock_guard lock(record_->mutex);
      record_->created.emplace_back(tag);
    }
    auto script = scripts_.find(std::string(tag));
    return std::make_unique<ScriptedChecker>(std::string(tag), script == scripts_.end() ? Script{} : script->second,
                                             record_);
  }

 private:
  std::vector<std::string> languages_;
  std::map<std::string, Script> scripts_;
  std::shared_ptr<Record> record_;
};

}  // namespace quorin::spellcheck::testing
