#include "src/spellcheck/program_checkers.h"

#include "config/shell_config.h"
#include "platform/spellcheck/hunspell_factory.h"
#include "base/app_paths.h"
#include "src/spellcheck/word_gate.h"

namespace quorin::spellcheck {

std::unique_ptr<checkers::Factory> program_checkers() {
  checkers::HunspellSettings settings{
      .folders = {checkers::system_dictionaries}, .personal_folder = {}, .keeps_word = validate_word};
  // Without a data folder the system's dictionaries still check; adding a word then fails.
  if (auto config = config::shell_config(); config && !config->identifier.empty()) {
    if (auto data = app_paths::data_dir(config->identifier)) {
      settings.folders.push_back(*data / "dictionaries");
      settings.personal_folder = *data / "personal-words";
    }
  }
  return checkers::hunspell_factory(std::move(settings));
}

}  // namespace quorin::spellcheck
