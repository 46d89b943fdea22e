#pragma once
// Words between UTF-8 and the encoding a dictionary declares (its "SET"): most are UTF-8, older
// ones a single-byte code page such as KOI8-R.
#include <expected>
#include <string>
#include <string_view>

namespace quorin::spellcheck::checkers {

class DictionaryText {
 public:
  // An encoding ICU does not know is refused.
  static std::expected<DictionaryText, std::string> for_encoding(std::string_view name);

  // Fails for ill-formed UTF-8 and for characters the encoding cannot hold.
  std::expected<std::string, std::string> from_utf8(std::string_view text) const;
  // Fails for bytes that are not text of the encoding.
  std::expected<std::string, std::string> to_utf8(std::string_view text) const;

 private:
  explicit DictionaryText(std::string encoding) : encoding_(std::move(encoding)) {}
  bool utf8() const { return encoding_.empty(); }

  std::string encoding_;  // empty for UTF-8
};

}  // namespace quorin::spellcheck::checkers
