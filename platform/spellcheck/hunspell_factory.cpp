#include "platform/spellcheck/hunspell_factory.h"

#include <hunspell.hxx>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "platform/spellcheck/dictionary_text.h"

namespace quorin::spellcheck::checkers {

namespace {

struct Dictionary {
  std::filesystem::path aff;
  std::filesystem::path dic;
};

class ListedStrings final : public Strings {
 public:
  explicit ListedStrings(std::vector<std::string> items) : items_(std::move(items)) {}
  std::expected<std::optional<std::string>, Failure> next() override {
    if (at_ == items_.size()) return std::optional<std::string>();
    return std::optional<std::string>(std::move(items_[at_++]));
  }

 private:
  std::vector<std::string> items_;
  std::size_t at_ = 0;
};

class ListedErrors final : public SpellingErrors {
 public:
  explicit ListedErrors(std::vector<CorrectiveAction> actions) : actions_(std::move(actions)) {}
  std::expected<std::optional<std::expected<CorrectiveAction, Failure>>, Failure> next() override {
    if (at_ == actions_.size()) return std::optional<std::expected<CorrectiveAction, Failure>>();
    return std::optional<std::expected<CorrectiveAction, Failure>>(actions_[at_++]);
  }

 private:
  std::vector<CorrectiveAction> actions_;
  std::size_t at_ = 0;
};

class HunspellChecker final : public Checker {
 public:
  HunspellChecker(std::unique_ptr<Hunspell> hunspell, DictionaryText text, std::filesystem::path list)
      : hunspell_(std::move(hunspell)), text_(std::move(text)), list_(std::move(list)) {}

  // A word the dictionary refuses is one error whose remedy is a suggestion.
  std::expected<std::unique_ptr<SpellingErrors>, Failure> check(std::string_view word) override {
    auto encoded = text_.from_utf8(word);
    if (!encoded) return std::unexpected(encoded.error());
    std::vector<CorrectiveAction> errors;
    if (!hunspell_->spell(*encoded)) errors.push_back(CorrectiveAction::get_suggestions);
    return std::make_unique<ListedErrors>(std::move(errors));
  }

  std::expected<std::unique_ptr<Strings>, Failure> suggest(std::string_view word) override {
    auto encoded = text_.from_utf8(word);
    if (!encoded) return std::unexpected(encoded.error());
    std::vector<std::string> suggestions;
    for (const auto& suggestion : hunspell_->suggest(*encoded)) {
      // One that cannot be read back as text is passed on as it is; the reader skips it.
      auto decoded = text_.to_utf8(suggestion);
      suggestions.push_back(decoded ? std::move(*decoded) : suggestion);
    }
    return std::make_unique<ListedStrings>(std::move(suggestions));
  }

  // A word already on the personal list is known; the list keeps it once.
  std::expected<void, Failure> add(std::string_view word) override {
    if (personal_.contains(word)) return {};
    auto encoded = text_.from_utf8(word);
    if (!encoded) return std::unexpected(encoded.error());
    if (auto kept = append_personal_word(list_, word); !kept) return std::unexpected(kept.error());
    personal_.emplace(word);
    if (hunspell_->add(*encoded) != 0) return std::unexpected("the dictionary refused the word");
    return {};
  }

  // A word of the personal list on disk.
  void learn(std::string_view word) {
    personal_.emplace(word);
    if (auto encoded = text_.from_utf8(word)) hunspell_->add(*encoded);
  }

 private:
  std::unique_ptr<Hunspell> hunspell_;
  DictionaryText text_;
  std::filesystem::path list_;
  std::set<std::string, std::less<>> personal_;
};

class HunspellFactory final : public Factory {
 public:
  explicit HunspellFactory(HunspellSettings settings) : settings_(std::move(settings)) {}

  std::expected<std::unique_ptr<Strings>, Failure> languages() override {
    std::vector<std::string> tags;
    for (const auto& [tag, dictionary] : found()) tags.push_back(tag);
    return std::make_unique<ListedStrings>(std::move(tags));
  }

  std::expected<std::unique_ptr<Checker>, Failure> create(std::string_view tag) override {
    auto dictionaries = found();
    auto entry = std::ranges::find(dictionaries, tag, &std::pair<std::string, Dictionary>::first);
    if (entry == dictionaries.end()) return std::unexpected("no dictionary for " + std::string(tag));
    auto hunspell = std::make_unique<Hunspell>(entry->second.aff.c_str(), entry->second.dic.c_str());
    auto text = DictionaryText::for_encoding(hunspell->get_dict_encoding());
    if (!text) return std::unexpected(text.error());
    const auto list = personal_list(settings_.personal_folder, tag);
    auto checker = std::make_unique<HunspellChecker>(std::move(hunspell), std::move(*text), list);
    for (const auto& word : load_personal_words(list, settings_.keeps_word)) checker->learn(word);
    return checker;
  }

 private:
  // The pairs of every folder in folder order, each folder's in name order, each tag once.
  std::vector<std::pair<std::string, Dictionary>> found() const {
    std::vector<std::pair<std::string, Dictionary>> pairs;
    for (const auto& folder : settings_.folders) {
      std::error_code error;
      std::map<std::string, Dictionary> here;
      for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto& path = entry.path();
        if (path.extension() != ".aff") continue;
        auto dic = std::filesystem::path(path).replace_extension(".dic");
        std::error_code missing;
        if (!std::filesystem::is_regular_file(path, missing) || !std::filesystem::is_regular_file(dic, missing))
          continue;
        here.emplace(tag_of_dictionary(path.stem().string()), Dictionary{path, dic});
      }
      for (auto& [tag, dictionary] : here)
        if (std::ranges::find(pairs, tag, &std::pair<std::string, Dictionary>::first) == pairs.end())
          pairs.emplace_back(tag, std::move(dictionary));
    }
    return pairs;
  }

  HunspellSettings settings_;
};

}  // namespace

std::string tag_of_dictionary(std::string_view file_stem) {
  std::string tag(file_stem);
  std::ranges::replace(tag, '_', '-');
  return tag;
}

std::unique_ptr<Factory> hunspell_factory(HunspellSettings settings) {
  return std::make_unique<HunspellFactory>(std::move(settings));
}

}  // namespace quorin::spellcheck::checkers
