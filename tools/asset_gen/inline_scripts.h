#pragma once
// Finds the inline script elements of an HTML page (those without a src attribute), as the text
// between the opening and the closing tag, in document order. Commented-out markup is skipped.
// The text is the one the engine hashes: its parser turns CR LF and a lone CR into LF before it
// reads the page, so a page saved with CR LF line ends keeps scripts its own policy admits.
#include <string>
#include <string_view>
#include <vector>

namespace quorin::asset_gen {

std::vector<std::string> inline_scripts(std::string_view html);

}  // namespace quorin::asset_gen
