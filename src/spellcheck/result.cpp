#include "src/spellcheck/result.h"

#include "base/json.h"

namespace quorin::spellcheck {

std::string SpellcheckResult::serialize() const {
  nlohmann::ordered_json out;
  out["available"] = available;
  out["misspelled"] = misspelled;
  out["suggestions"] = suggestions;
  return out.dump();
}

}  // namespace quorin::spellcheck
