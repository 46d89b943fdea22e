#include <gtest/gtest.h>

#include "tools/asset_gen/inline_scripts.h"

using quorin::asset_gen::inline_scripts;

namespace {

TEST(InlineScripts, FindsScriptsWithoutSourceInDocumentOrder) {
  struct Case {
    std::string_view html;
    std::vector<std::string> scripts;
  };
  const Case cases[] = {
      {"<p>no scripts</p>", {}},
      {"<script>a()</script>", {"a()"}},
      {"<script>one</script><p></p><script>two</script>", {"one", "two"}},
      {"<script src=\"/x.js\"></script><script>b</script>", {"b"}},
      {"<script type=module src=/x.js></script>", {}},
      {"<script SRC='/x.js'>ignored</script>", {}},
      {"<script data-src=\"x\">d</script>", {"d"}},
      {"<SCRIPT type=\"module\">\n c \n</SCRIPT >", {"\n c \n"}},
      {"<script type=\"application/ld+json\">{\"a\":1}</script>", {"{\"a\":1}"}},
      {"<!-- <script>hidden</script> --><script>shown</script>", {"shown"}},
      {"<script>let s = '<!-- not a comment -->';</script>", {"let s = '<!-- not a comment -->';"}},
      {"<script title=\"a>b\">f</script>", {"f"}},
      {"<script></script>", {""}},
      {"<script>x</scripts></script>", {"x</scripts>"}},
      {"<scripts>no</scripts>", {}},
      {"<script>never closed", {}},
      {"<!-- never closed <script>x</script>", {}},
      // Line ends as the engine's parser leaves them: CR LF and a lone CR become LF.
      {"<script>a()\r\nb()\rc()\r\r\n</script>", {"a()\nb()\nc()\n\n"}},
      {"<script\r\ntype=\"module\">x\r</script\r\n>", {"x\n"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inline_scripts(c.html), c.scripts) << c.html;
  }
}

}  // namespace
