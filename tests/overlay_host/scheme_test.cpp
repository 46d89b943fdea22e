// The overlay page's scheme: which requests are served, with which headers, and what the engine
// is handed of them.
#include <gtest/gtest.h>

#include <map>

#include "src/overlay_host/scheme.h"

namespace quorin::overlay_host {
namespace {

// Several files are stored here although they must not be served, such as /other.js,
// /assets/page.html and the names with a space, a backslash or "..". Their 404 thus comes from the
// rules and not from a failed lookup. `std::less<>` lets `find` take a string_view without
// building a string.
const std::map<std::string, StoredFile, std::less<>>& store() {
  static const std::map<std::string, StoredFile, std::less<>> files{
      {"/index.html", {{'<', 'h', 't', 'm', 'l', '>', '<', 'h', 'e', 'a', 'd', '>'}, "text/html"}},
      {"/assets/overlay.js", {{'1'}, "text/javascript"}},
      {"/assets/page.html", {{'<'}, "text/html"}},
      {"/assets/a b.js", {{'1'}, "text/javascript"}},
      {"/assets/a\\b.js", {{'1'}, "text/javascript"}},
      {"/assets/\xc3\xa9.js", {{'1'}, "text/javascript"}},
      {"/assets/../index.html", {{'1'}, "text/html"}},
      {"/fonts/inter.woff2", {{'1'}, "font/woff2"}},
      {"/favicon.ico", {{'1'}, "image/x-icon"}},
      {"/theme-boot.js", {{'1'}, "text/javascript"}},
      {"/other.js", {{'1'}, "text/javascript"}},
  };
  return files;
}

OverlayResponse serve(const std::string& url, const std::string& label = "game-overlay",
                      const std::string& method = "GET") {
  // The label is passed both as the window being served and inside the request, so the two agree
  // in these tests. The lookup returns a copy of the stored file, or nothing for an unknown key.
  return serve_overlay_asset(label, {label, url, method}, [](std::string_view key) -> std::optional<StoredFile> {
    auto found = store().find(key);
    if (found == store().end()) return std::nullopt;
    return found->second;
  });
}

TEST(OverlayScheme, ServesOnlyTheAllowListToTheOverlayWindow) {
  // The defaults describe the overlay's own GET, so a row names a label or method only where it
  // departs from that.
  struct Case {
    std::string url;
    int status;
    std::string label = "game-overlay";
    std::string method = "GET";
  };
  const std::string base = "quorin-overlay://localhost/";
  // The index needs exactly "?overlay=1": no query, another value or an extra parameter gives 404.
  // Escapes are refused as they stand, so "%2e%2e" fails like "..", in either letter case. HTML
  // below assets/ is refused even though the file is stored, while missing.js has an acceptable
  // name and fails for want of a file.
  const Case cases[] = {
      {base + "index.html?overlay=1", 200},
      {base + "index.html", 404},
      {base + "index.html?overlay=2", 404},
      {base + "index.html?overlay=1&x=1", 404},
      {base + "index.html?", 404},
      {base, 404},
      {"quorin-overlay://localhost", 404},
      {base + "index.html?overlay=1", 404, "main"},
      {base + "index.html?overlay=1", 404, "screen-viewer"},
      {base + "index.html?overlay=1", 404, "game-overlay", "HEAD"},
      {base + "index.html?overlay=1", 404, "game-overlay", "POST"},
      {base + "assets/overlay.js", 200},
      {base + "assets/overlay.js", 404, "game-overlay", "POST"},
      {base + "fonts/inter.woff2", 200},
      {base + "favicon.ico", 200},
      {base + "theme-boot.js", 200},
      {base + "other.js", 404},
      {base + "assets/../index.html", 404},
      {base + "assets/./overlay.js", 404},
      {base + "assets//overlay.js", 404},
      {base + "assets/", 404},
      {base + "assets/a b.js", 404},
      {base + "assets/a%20b.js", 404},
      {base + "assets/a\\b.js", 404},
      {base + "assets/\xc3\xa9.js", 404},
      {base + "assets/%2e%2e/index.html", 404},
      {base + "assets/%2E%2E/index.html", 404},
      {base + "assets/page.html", 404},
      {base + "assets/missing.js", 404},
  };
  for (const auto& c : cases) {
    auto response = serve(c.url, c.label, c.method);
    EXPECT_EQ(response.status, c.status) << c.url << " " << c.label << " " << c.method;
    // A refusal carries neither headers nor body, so it looks the same whatever the reason was.
    if (c.status == 404) {
      EXPECT_TRUE(response.headers.empty()) << c.url;
      EXPECT_TRUE(response.body.empty()) << c.url;
    }
  }
}

TEST(OverlayScheme, AServedFileCarriesTheFourHeadersInOrder) {
  auto response = serve("quorin-overlay://localhost/assets/overlay.js");
  ASSERT_EQ(response.status, 200);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Content-Type", "text/javascript"},
      {"Content-Security-Policy",
       "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self'; img-src "
       "https://*.steamstatic.com https://quoval.ru https://cdn.quoval.ru https://quoval.app; base-uri 'none'; "
       "form-action 'none'; frame-ancestors 'none'"},
      {"Permissions-Policy", "camera=(), microphone=()"},
      {"X-Content-Type-Options", "nosniff"},
  };
  // Comparing the whole vectors also fixes the order and rules out a fifth header.
  EXPECT_EQ(response.headers, expected);
  EXPECT_EQ(response.body, shell::Bytes{'1'});
}

TEST(OverlayScheme, TheEngineGetsThePolicyInsideTheIndexAndOtherFilesUnchanged) {
  auto page = deliverable(serve("quorin-overlay://localhost/index.html?overlay=1"));
  EXPECT_EQ(page.status, 200);
  // The index gains a charset on its way to the engine, while the script below keeps its type as
  // stored.
  EXPECT_EQ(page.content_type, "text/html;charset=utf-8");
  const std::string html(page.body.begin(), page.body.end());
  // Position 0 means that the page begins with this text: the stored <html><head> comes first and
  // the policy follows directly, ahead of anything in the head that could load a resource.
  EXPECT_EQ(html.find("<html><head><meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';"), 0u)
      << html;
  auto script = deliverable(serve("quorin-overlay://localhost/assets/overlay.js"));
  EXPECT_EQ(script.content_type, "text/javascript");
  EXPECT_EQ(script.body, shell::Bytes{'1'});
  // `deliverable` passes a refusal on as 404 and does not turn it into a page.
  EXPECT_EQ(deliverable(serve("quorin-overlay://localhost/index.html")).status, 404);
}

}  // namespace
}  // namespace quorin::overlay_host
