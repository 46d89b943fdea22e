#pragma once
// The program's checkers: Hunspell with the system's dictionaries, then those the user put into
// the application data folder's "dictionaries", with the personal lists in its "personal-words".
#include <memory>

#include "platform/spellcheck/checkers.h"

namespace quorin::spellcheck {

std::unique_ptr<checkers::Factory> program_checkers();

}  // namespace quorin::spellcheck
