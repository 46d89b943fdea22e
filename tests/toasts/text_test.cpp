// The toast's text forms: tags, cut and escaped texts, the click it carries, its launch argument
// and the strict parser of one, the record sent to the service and the id toasts go under.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/toasts/launch.h"
#include "src/toasts/record.h"
#include "src/toasts/text.h"

namespace quorin::toasts {
namespace {

// Repeats a whole piece, which may be several bytes long, so count is a number of characters only
// when the piece is one character. A count of 0 gives an empty string.
std::string times(std::string_view piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

TEST(ToastTag, EmptyShortAndLongTags) {
  struct Case {
    std::string tag;
    std::uint32_t id;
    std::string expected;
  };
  // An empty tag becomes "n" and the id. Up to 64 characters the tag is used as it stands; from 65
  // it becomes "h" and 16 hex digits. The two long results are written out in full, so a change in
  // how they are computed fails here.
  const std::vector<Case> cases = {
      {"", 42, "n42"},
      {"", 0, "n0"},
      {"a", 42, "a"},
      {times("a", 64), 1, times("a", 64)},
      {times("ж", 64), 1, times("ж", 64)},  // characters, not bytes
      {times("a", 65), 1, "h8087e9a889f8a14c"},
      {times("ж", 65), 1, "h8234862199eef21b"},
  };
  for (const auto& c : cases) EXPECT_EQ(toast_tag(c.tag, c.id), c.expected) << c.tag;
}

TEST(ToastText, TitlesAreCutToTheirLimitWithAnEllipsis) {
  EXPECT_EQ(truncate_text(times("a", 120), title_limit), times("a", 120));
  // The ellipsis counts towards the limit: 121 characters become 119 and the ellipsis, 120 in all.
  EXPECT_EQ(truncate_text(times("a", 121), title_limit), times("a", 119) + "…");
  // The letter takes two bytes in UTF-8, so a cut made by bytes would come out shorter or split a
  // character.
  EXPECT_EQ(truncate_text(times("я", 121), title_limit), times("я", 119) + "…");
  EXPECT_EQ(character_count(truncate_text(times("я", 500), body_limit)), body_limit);
  EXPECT_EQ(truncate_text("", 1), "");
}

TEST(ToastText, EscapingReplacesMarkupAndControlCharacters) {
  struct Case {
    std::string in;
    std::string escaped;
    std::string plain;
  };
  // The two forms differ only in the five markup characters. In both, tab and line feed stay,
  // while a carriage return or other control character turns into a space, so "\r\n" becomes "
  // \n". The explicit length 4 is needed because the string holds a zero byte that would otherwise
  // end it.
  const std::vector<Case> cases = {
      {"<b>Алиса</b> & 'Боб' \"x\"", "&lt;b&gt;Алиса&lt;/b&gt; &amp; &apos;Боб&apos; &quot;x&quot;",
       "<b>Алиса</b> & 'Боб' \"x\""},
      {"строка\r\nдругая", "строка \nдругая", "строка \nдругая"},
      {"a\tb\nc", "a\tb\nc", "a\tb\nc"},
      {std::string("a\0b\x1b", 4), "a b ", "a b "},
      {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "x y z", "x y z"},  // U+FFFE, U+FFFF
      {"\xFFok", "\xEF\xBF\xBDok", "\xEF\xBF\xBDok"},     // not UTF-8: mended
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escape_xml(c.in), c.escaped) << c.in;
    EXPECT_EQ(plain_text(c.in), c.plain) << c.in;
  }
}

TEST(ToastText, PercentEncodingKeepsOnlyTheUnreservedBytes) {
  // Encoding works byte by byte with upper-case hex: "é" is two bytes and gives "%C3%A9". A space
  // becomes "%20", never "+", and a real plus is written "%2B".
  EXPECT_EQ(percent_encode("a b+é"), "a%20b%2B%C3%A9");
  EXPECT_EQ(percent_encode("AZaz09-./:@_~"), "AZaz09-./:@_~");
  EXPECT_EQ(percent_encode("&=%?#"), "%26%3D%25%3F%23");
}

TEST(ToastClickRecord, OverLongSessionAndUrlAreDropped) {
  struct Case {
    std::size_t session;
    std::size_t url;
    bool session_kept;
    bool url_kept;
  };
  // The rows sit on each limit and one past it: 32 characters for the session and 512 for the
  // address. The letters used take two bytes each, so 512 of them are 1024 bytes and still fit.
  for (const auto& c : std::vector<Case>{{32, 512, true, true}, {33, 513, false, false}, {0, 0, true, true}}) {
    // The toast lists the address before the session, the reverse of the order in Case.
    records::Тост toast{9, "t", "", "", times("ю", c.url), times("с", c.session), false};
    auto click = click_record(toast);
    EXPECT_EQ(click.id, 9u);
    EXPECT_EQ(click.tag, "t");
    // A value over its limit is emptied, not cut: a shortened session or address would name
    // something else.
    EXPECT_EQ(click.session, c.session_kept ? toast.session : "") << c.session;
    EXPECT_EQ(click.url, c.url_kept ? toast.url : "") << c.url;
  }
}

TEST(LaunchArgument, WritesAllFourKeysInOrder) {
  // Empty values still get their key, so the written form has the same four keys whatever the
  // click holds.
  EXPECT_EQ(launch_argument({7, "a b", "", ""}), "quorin-toast?id=7&tag=a%20b&session=&url=");
  EXPECT_EQ(launch_argument({4294967295u, "&", "=", "%"}), "quorin-toast?id=4294967295&tag=%26&session=%3D&url=%25");
}

TEST(LaunchArgument, RoundTripsEveryTagUpTo256Characters) {
  // These tags contain the argument's own separators and percent sign, which survive only if
  // encoding and decoding match. The fourth is four characters repeated 64 times, 256 in all.
  const std::vector<std::string> tags = {"", "a&b=c%d", "dm:Алиса&Боб=%20", times("é&=%", 64),  // 256 characters
                                         times("я", 256)};
  for (const auto& tag : tags) {
    records::ToastClick click{17, tag, times("s", 32), "/channels/@me/1?x=1&y=%2"};
    auto parsed = parse_launch_argument(launch_argument(click));
    ASSERT_TRUE(parsed) << tag;
    EXPECT_EQ(parsed->id, click.id);
    EXPECT_EQ(parsed->tag, click.tag);
    EXPECT_EQ(parsed->session, click.session);
    EXPECT_EQ(parsed->url, click.url);
  }
  // One character over the tag limit does not reject the argument: parsing succeeds and just the
  // tag comes back empty.
  auto long_tag = parse_launch_argument(launch_argument({1, times("я", 257), "", ""}));
  ASSERT_TRUE(long_tag);
  EXPECT_EQ(long_tag->tag, "");
}

TEST(LaunchArgument, TheParserRejectsAnythingItCouldNotHaveWritten) {
  // An id is required and must be plain decimal digits that fit 32 bits, so 4294967296 is one too
  // many and "%201", which decodes to a space and 1, is refused. Every part between ampersands
  // needs an equals sign, which rules out empty parts, and a percent sign needs two hex digits.
  const std::vector<std::string> rejected = {
      "",
      "quorin-toast",
      "quorin-toast?",
      "Quorin-toast?id=5",
      "xquorin-toast?id=5",
      "quorin-toast?tag=a",
      "quorin-toast?id=5&",
      "quorin-toast?id=5&&tag=a",
      "quorin-toast?id=5&tag",
      "quorin-toast?id=5&tag=%G1",
      "quorin-toast?id=5&tag=%4",
      "quorin-toast?id=5&tag=%",
      "quorin-toast?id=4294967296",
      "quorin-toast?id=",
      "quorin-toast?id=-1",
      "quorin-toast?id=+1",
      "quorin-toast?id=%201",
      "quorin-toast?id=1x",
      "quorin-toast?id=5&tag=%C3",        // cut UTF-8
      "quorin-toast?id=5&k=%FF",          // not UTF-8, in an ignored key too
      "quorin-toast?id=5&tag=%ED%A0%80",  // a surrogate
  };
  for (const auto& text : rejected) EXPECT_FALSE(parse_launch_argument(text)) << text;
}

TEST(LaunchArgument, TheParserKeepsTheLastValueAndIgnoresStrangers) {
  struct Case {
    std::string text;
    records::ToastClick expected;
  };
  // A plus is kept as a plus, not read as a space. The keys may come in any order, hex digits may
  // be lower case, and a value runs on past a second equals sign, so "tag=a=b" gives "a=b".
  // Sessions over 32 characters and addresses over 512 are emptied while the id is kept.
  const std::vector<Case> cases = {
      {"quorin-toast?id=5", {5, "", "", ""}},
      {"quorin-toast?id=5&tag=a+b", {5, "a+b", "", ""}},
      {"quorin-toast?id=1&id=2", {2, "", "", ""}},
      {"quorin-toast?id=5&k=v&=x", {5, "", "", ""}},
      {"quorin-toast?tag=%c3%a9&id=0", {0, "é", "", ""}},
      {"quorin-toast?id=5&tag=a=b", {5, "a=b", "", ""}},
      {"quorin-toast?id=5&session=" + times("s", 32), {5, "", times("s", 32), ""}},
      {"quorin-toast?id=5&session=" + times("s", 33), {5, "", "", ""}},
      {"quorin-toast?id=5&url=" + times("u", 512), {5, "", "", times("u", 512)}},
      {"quorin-toast?id=5&url=" + times("u", 513), {5, "", "", ""}},
  };
  for (const auto& c : cases) {
    auto parsed = parse_launch_argument(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->serialize(), c.expected.serialize()) << c.text;
  }
}

TEST(ToastRecord, TheNoticeSentWithAndWithoutSoundAndMarkup) {
  records::Тост toast{3, "dm-1", "Алиса & <Боб>", "<a href=\"x\">ссылка</a>\r\n", "/u", "p.0", false};
  // Without markup support the body keeps its angle brackets and quotes; only the carriage return
  // is replaced by a space.
  const shell::ServiceNotice plain_notice{.summary = "Алиса & <Боб>",
                                          .body = "<a href=\"x\">ссылка</a> \n",
                                          .actions = {"default", "Открыть"},
                                          .suppress_sound = false,
                                          .desktop_entry = "ru.dravonite.quoval"};
  const std::string launch = "quorin-toast?id=3&tag=dm-1&session=p.0&url=/u";
  EXPECT_EQ(toast_record(toast, false, "ru.dravonite.quoval"), (ToastRecord{"dm-1", plain_notice, launch}));

  toast.silent = true;
  // With markup just the body is escaped. The summary keeps its raw "&" and "<", so the copy needs
  // no change there.
  auto marked_notice = plain_notice;
  marked_notice.body = "&lt;a href=&quot;x&quot;&gt;ссылка&lt;/a&gt; \n";
  marked_notice.suppress_sound = true;
  EXPECT_EQ(toast_record(toast, true, "ru.dravonite.quoval"), (ToastRecord{"dm-1", marked_notice, launch}));

  // One character over each limit: the title is cut to 120 and the body to 400, ellipsis included.
  // The empty tag then falls back to "n" and the id.
  toast.title = times("т", 121);
  toast.body = times("б", 401);
  toast.tag = "";
  auto cut = toast_record(toast, false, "x");
  EXPECT_EQ(cut.notice.summary, times("т", 119) + "…");
  EXPECT_EQ(cut.notice.body, times("б", 399) + "…");
  EXPECT_EQ(cut.tag, "n3");
}

TEST(AppUserModelId, ABuildFolderOfThisTreeGivesTheDevelopmentId) {
  const std::string id = "ru.dravonite.quoval";
  struct Case {
    std::string executable;
    std::string expected;
  };
  // The folder directly holding the program matters: "build" and "BUILD-Release" count, whatever
  // the letter case, but "app" further down inside "build" does not. A folder named "release" and
  // an empty path keep the plain id.
  const std::vector<Case> cases = {
      {"/work/quorin/build/quorin", development_id(id)},
      {"/work/quorin/BUILD-Release/quorin", development_id(id)},
      {"/work/quorin/build/tests/app/test_app", id},
      {"/usr/lib/release/quorin", id},
      {"/opt/quorin/quorin", id},
      {"", id},
  };
  for (const auto& c : cases) EXPECT_EQ(app_user_model_id(id, c.executable), c.expected) << c.executable;
  // Without this, the first two rows would also pass if the development id were the same as the
  // plain one.
  EXPECT_NE(development_id(id), id);
}

}  // namespace
}  // namespace quorin::toasts
