#include <gtest/gtest.h>

#include <string>

#include "src/lib/login/public_documents.h"

namespace quorin {
namespace {

TEST(PublicDocuments, OnlyTheFourPagesOnTheServiceHosts) {
  struct Case {
    std::string text;
    bool allowed;
  };
  const Case cases[] = {
      {"https://quoval.ru/privacy", true},
      {"https://quoval.ru/privacy/", true},
      {"https://quoval.ru/privacy///", true},
      {"https://quoval.ru/terms?lang=ru#top", true},
      {"https://cdn.quoval.ru/pricing", true},
      {"https://quoval.app/community-guidelines", true},
      {"https://quoval.ru/privacy/more", false},
      {"https://quoval.ru/", false},
      {"https://quoval.ru", false},
      {"http://quoval.ru/privacy", false},
      {"HTTPS://quoval.ru/privacy", false},
      {"https://quoval.ru.evil/privacy", false},
      {"https://quoval.ru:443/privacy", false},
      {"https://quoval.ru:8443/privacy", false},
      {"https://evil@quoval.ru/privacy", false},
      {"https://quoval.ru@evil.example/privacy", false},
      {"https://QUOVAL.RU/privacy", false},
      {"https://xn--qoval-7ve.ru/privacy", false},
      {"https://quоval.ru/privacy", false},  // Cyrillic "о"
      {"https://quoval.ru/privacy%20", false},
      {"https://quoval.ru/privacy x", false},
      {"https://quoval.ru/privacy\\", false},
      {"https://quoval.ru/pri\x7fvacy", false},
      {"https://quoval.ru/privacy\t", false},
      {"https://quoval.ru/Privacy", false},
      {"https://quoval.ru/terms?" + std::string(4096 - 24, 'a'), true},
      {"https://quoval.ru/terms?" + std::string(4097 - 24, 'a'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_public_document_url(c.text), c.allowed) << c.text;
}

}  // namespace
}  // namespace quorin
