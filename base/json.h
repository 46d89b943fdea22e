#pragma once
// nlohmann/json for our code. Both document types, their parsers over strings and their printer are
// compiled once, in json.cpp: instantiated in every source that reads or writes a document, they made
// up a sixth of the sanitizer build's machine code.
#include <string>

#include <nlohmann/json.hpp>

// The instantiations json.cpp makes; X is `template` there and `extern template` here.
#define QUORIN_JSON_INSTANCES(X, Document)                                                                          \
  X class nlohmann::detail::serializer<Document>;                                                                   \
  X class nlohmann::detail::json_sax_dom_parser<Document>;                                                          \
  X class nlohmann::detail::json_sax_dom_callback_parser<Document>;                                                 \
  X class nlohmann::detail::lexer<Document, nlohmann::detail::iterator_input_adapter<const char*>>;                 \
  X class nlohmann::detail::parser<Document, nlohmann::detail::iterator_input_adapter<const char*>>;                \
  X class nlohmann::detail::lexer<Document, nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>; \
  X class nlohmann::detail::parser<Document, nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>;

extern template class nlohmann::basic_json<>;
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
QUORIN_JSON_INSTANCES(extern template, nlohmann::json)
QUORIN_JSON_INSTANCES(extern template, nlohmann::ordered_json)
