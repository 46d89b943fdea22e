#pragma once
// The spell checkers as the checking code meets them: a factory that lists its languages and makes
// one checker per language; a checker's comprehensive check yields spelling errors one at a time,
// each with its corrective action, and its suggestions and supported languages come as lists read
// one string at a time. Every call answers its failure as a value.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorin::spellcheck::checkers {

using Failure = std::string;

enum class CorrectiveAction : std::uint8_t { none, get_suggestions, replace, remove };

// A list read one string at a time; a fetched string may be ill-formed UTF-8.
class Strings {
 public:
  virtual ~Strings() = default;
  // The next string, none at the end.
  virtual std::expected<std::optional<std::string>, Failure> next() = 0;
};

class SpellingErrors {
 public:
  virtual ~SpellingErrors() = default;
  // The next error's corrective action (its own failure when the action cannot be read), none at
  // the end.
  virtual std::expected<std::optional<std::expected<CorrectiveAction, Failure>>, Failure> next() = 0;
};

class Checker {
 public:
  virtual ~Checker() = default;
  virtual std::expected<std::unique_ptr<SpellingErrors>, Failure> check(std::string_view word) = 0;
  virtual std::expected<std::unique_ptr<Strings>, Failure> suggest(std::string_view word) = 0;
  virtual std::expected<void, Failure> add(std::string_view word) = 0;
};

class Factory {
 public:
  virtual ~Factory() = default;
  virtual std::expected<std::unique_ptr<Strings>, Failure> languages() = 0;
  virtual std::expected<std::unique_ptr<Checker>, Failure> create(std::string_view tag) = 0;
};

}  // namespace quorin::spellcheck::checkers
