#include "platform/spellcheck/dictionary_text.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

#include "base/utf8.h"

namespace quorin::spellcheck::checkers {

namespace {

struct CloseConverter {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, CloseConverter>;

// A converter that stops at the first character it cannot map instead of substituting one.
std::expected<Converter, std::string> strict_converter(const std::string& encoding) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(encoding.c_str(), &status));
  if (U_FAILURE(status)) return std::unexpected("unknown encoding " + encoding);
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::unexpected("unusable encoding " + encoding);
  return converter;
}

std::expected<std::string, std::string> convert(const std::string& to, const std::string& from, std::string_view text) {
  auto target = strict_converter(to);
  if (!target) return std::unexpected(target.error());
  auto source = strict_converter(from);
  if (!source) return std::unexpected(source.error());
  std::string out(text.size() * 4 + 8, '\0');
  char* out_at = out.data();
  const char* in_at = text.data();
  UErrorCode status = U_ZERO_ERROR;
  ucnv_convertEx(target->get(), source->get(), &out_at, out.data() + out.size(), &in_at, text.data() + text.size(),
                 nullptr, nullptr, nullptr, nullptr, true, true, &status);
  if (U_FAILURE(status)) return std::unexpected("text outside " + to);
  out.resize(static_cast<std::size_t>(out_at - out.data()));
  return out;
}

bool names_utf8(std::string_view name) {
  std::string lower;
  for (char c : name)
    if (c != '-' && c != '_') lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return lower.empty() || lower == "utf8";
}

}  // namespace

std::expected<DictionaryText, std::string> DictionaryText::for_encoding(std::string_view name) {
  if (names_utf8(name)) return DictionaryText(std::string());
  std::string encoding(name);
  if (auto converter = strict_converter(encoding); !converter) return std::unexpected(converter.error());
  return DictionaryText(std::move(encoding));
}

std::expected<std::string, std::string> DictionaryText::from_utf8(std::string_view text) const {
  if (!utf8::is_valid(text)) return std::unexpected("ill-formed UTF-8");
  if (utf8()) return std::string(text);
  return convert(encoding_, "UTF-8", text);
}

std::expected<std::string, std::string> DictionaryText::to_utf8(std::string_view text) const {
  if (utf8()) {
    if (!utf8::is_valid(text)) return std::unexpected("ill-formed UTF-8");
    return std::string(text);
  }
  return convert("UTF-8", encoding_, text);
}

}  // namespace quorin::spellcheck::checkers
