#pragma once
// Finds the inline script elements of an HTML page (those without a src attribute), as the exact
// text between the opening and the closing tag, in document order. Commented-out markup is skipped.
#include <string_view>
#include <vector>

namespace quorin::asset_gen {

std::vector<std::string_view> inline_scripts(std::string_view html);

}  // namespace quorin::asset_gen
