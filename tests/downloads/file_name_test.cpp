#include <gtest/gtest.h>

#include <string>

#include "src/downloads/file_name.h"

namespace quorin::downloads {
namespace {

TEST(FileName, HeaderValuesBecomeSafeNames) {
  struct Case {
    std::string header;
    std::string saved;
  };
  const std::string xs(300, 'x');
  for (const auto& [header, saved] : std::initializer_list<Case>{
           {"..%2Fetc%5Cpasswd", "passwd"},
           {"a%41b%4", "aAb%4"},
           {"100%zz.txt", "100%zz.txt"},
           {"%D0%BE%D1%82%D1%87%D1%91%D1%82.pdf", "отчёт.pdf"},
           {"bad%FF.txt", "bad\uFFFD.txt"},
           {"CON.txt", "quorin-CON.txt"},
           {"con .log", "quorin-con .log"},
           {"COM%C2%B9.txt", "quorin-COM¹.txt"},
           {"LPT10.txt", "LPT10.txt"},
           {"CONSOLE", "CONSOLE"},
           {"a:b*c?.txt", "a_b_c_.txt"},
           {"tab\there", "tab_here"},
           {". . .", "quorin-файл"},
           {"", "quorin-файл"},
           {"dir/", "quorin-файл"},
           {"  .hidden.  ", "hidden"},
           {xs + ".txt", std::string(196, 'x') + ".txt"},
           // Right-to-left override, bidi isolates and C1 controls cannot turn an extension round.
           {"invoice%E2%80%AEfdp.exe", "invoice_fdp.exe"},
           {"a%E2%81%A6b%E2%80%8Fc%C2%85d.txt", "a_b_c_d.txt"},
       }) {
    EXPECT_EQ(check_file_name(decode_name_header(header)), saved) << header;
  }
}

TEST(FileName, LengthCutKeepsWholeCharactersAndShortExtensions) {
  // 150 two-byte letters: the cut leaves whole letters within 200 bytes.
  std::string cyrillic;
  for (int i = 0; i < 150; ++i) cyrillic += "ж";
  EXPECT_EQ(check_file_name(cyrillic + ".txt"), cyrillic.substr(0, 196) + ".txt");
  // An extension of 18 bytes does not count as one for the cut.
  const std::string long_extension = std::string(250, 'y') + ".abcdefghijklmnopq";
  EXPECT_EQ(check_file_name(long_extension), long_extension.substr(0, 200));
}

TEST(FileName, CandidatesNumberBeforeTheLastDot) {
  EXPECT_EQ(candidate_name("report.pdf", 1), "report.pdf");
  EXPECT_EQ(candidate_name("report.pdf", 2), "report (2).pdf");
  EXPECT_EQ(candidate_name("archive.tar.gz", 2), "archive.tar (2).gz");
  EXPECT_EQ(candidate_name("notes", 17), "notes (17)");
  EXPECT_EQ(candidate_name(".profile", 3), ".profile (3)");
  EXPECT_EQ(candidate_name("a.abcdefghijklmnopq", 200), "a (200).abcdefghijklmnopq");
}

}  // namespace
}  // namespace quorin::downloads
