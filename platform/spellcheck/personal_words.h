#pragma once
// The words a user added to one language, kept as a list of lines, one word each, in the user's
// data folder, so that they are known again at every start.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::spellcheck::checkers {

// Whether a line is a word the checkers may take.
using WordGate = std::function<bool(std::string_view)>;

// "<folder>/<tag>.txt".
std::filesystem::path personal_list(const std::filesystem::path& folder, std::string_view tag);

// The list's words in order, each once; a line the gate refuses (a damaged one) is skipped. A list
// that does not exist yet holds nothing.
std::vector<std::string> load_personal_words(const std::filesystem::path& list, const WordGate& gate);

// Appends one line, creating the folder and the list as needed; the word is on disk when this
// answers success.
std::expected<void, std::string> append_personal_word(const std::filesystem::path& list, std::string_view word);

}  // namespace quorin::spellcheck::checkers
