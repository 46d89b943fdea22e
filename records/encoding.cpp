#include "records/encoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

#include "base/utf8.h"

namespace quorin::records {

namespace {

// Lays out the shortest digits the way the page has always received them: plain decimals up to
// `max_int` integer digits, "0.000ddd" down to `min_kk`, otherwise d.ddde±x without padding.
template <class F>
std::string layout_float(F x, int max_int, int min_kk) {
  if (x == 0) return std::signbit(x) ? "-0.0" : "0.0";
  char buf[64];
  auto result = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(result.ptr - buf));
  std::string out;
  if (s.front() == '-') {
    out += '-';
    s.remove_prefix(1);
  }
  const auto e = s.find('e');
  std::string digits(1, s[0]);
  if (e > 1) digits.append(s.substr(2, e - 2));
  int exponent = 0;
  std::string_view exp_text = s.substr(e + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  const int length = static_cast<int>(digits.size());
  const int kk = exponent + 1;  // 10^(kk-1) <= |x| < 10^kk
  const int k = kk - length;
  if (k >= 0 && kk <= max_int) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= max_int) {
    out.append(digits, 0, static_cast<std::size_t>(kk));
    out += '.';
    out.append(digits, static_cast<std::size_t>(kk));
  } else if (kk > min_kk && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

}  // namespace

std::string float_text(double value) { return layout_float(value, 16, -5); }
std::string float_text(float value) { return layout_float(value, 13, -6); }

// --- JsonWriter -------------------------------------------------------------------------------

void JsonWriter::separate() {
  if (out_.empty()) return;
  const char last = out_.back();
  if (last != '{' && last != '[' && last != ':' && last != ',') out_ += ',';
}

JsonWriter& JsonWriter::raw(std::string_view text) {
  separate();
  out_ += text;
  return *this;
}

JsonWriter& JsonWriter::begin_object() { return raw("{"); }
JsonWriter& JsonWriter::begin_array() { return raw("["); }
JsonWriter& JsonWriter::end_object() {
  out_ += '}';
  return *this;
}
JsonWriter& JsonWriter::end_array() {
  out_ += ']';
  return *this;
}
JsonWriter& JsonWriter::null() { return raw("null"); }

JsonWriter& JsonWriter::key(std::string_view name) {
  put(name);
  out_ += ':';
  return *this;
}

JsonWriter& JsonWriter::put(std::string_view text) {
  separate();
  out_ += '"';
  static constexpr char hex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      // A text that is not UTF-8 would make the whole message unreadable for the page.
      const std::size_t n = utf8::sequence_length(text.substr(i));
      if (n == 0) {
        out_ += "\xEF\xBF\xBD";
        ++i;
      } else {
        out_.append(text, i, n);
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\b':
        out_ += "\\b";
        break;
      case '\t':
        out_ += "\\t";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\f':
        out_ += "\\f";
        break;
      case '\r':
        out_ += "\\r";
        break;
      default:
        if (c < 0x20) {
          out_ += "\\u00";
          out_ += hex[c >> 4];
          out_ += hex[c & 0xF];
        } else {
          out_ += static_cast<char>(c);
        }
    }
    ++i;
  }
  out_ += '"';
  return *this;
}

JsonWriter& JsonWriter::put_unsigned(std::uint64_t n) {
  char buf[24];
  auto result = std::to_chars(buf, buf + sizeof buf, n);
  return raw(std::string_view(buf, static_cast<std::size_t>(result.ptr - buf)));
}

JsonWriter& JsonWriter::put_signed(std::int64_t n) {
  char buf[24];
  auto result = std::to_chars(buf, buf + sizeof buf, n);
  return raw(std::string_view(buf, static_cast<std::size_t>(result.ptr - buf)));
}

JsonWriter& JsonWriter::put(double x) { return std::isfinite(x) ? raw(float_text(x)) : null(); }
JsonWriter& JsonWriter::put(float x) { return std::isfinite(x) ? raw(float_text(x)) : null(); }

std::string reply_buffer() {
  std::string out;
  out.reserve(128);
  return out;
}

namespace {

std::size_t escaped_size(std::string_view text) {
  std::size_t n = 2;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\' || c == '\b' || c == '\t' || c == '\n' || c == '\f' || c == '\r')
      n += 2;
    else if (c < 0x20)
      n += 6;
    else
      n += 1;
  }
  return n;
}

std::size_t scalar_size(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return *value.get_ptr<const Json::boolean_t*>() ? 4 : 5;
    case Json::value_t::number_unsigned:
      return std::to_string(*value.get_ptr<const Json::number_unsigned_t*>()).size();
    case Json::value_t::number_integer:
      return std::to_string(*value.get_ptr<const Json::number_integer_t*>()).size();
    case Json::value_t::number_float: {
      const double x = *value.get_ptr<const Json::number_float_t*>();
      return std::isfinite(x) ? float_text(x).size() : 4;
    }
    case Json::value_t::string:
      return escaped_size(*value.get_ptr<const Json::string_t*>());
    default:
      return 4;  // null
  }
}

}  // namespace

bool fits_compact_budget(const Json& value, std::size_t budget) {
  std::size_t left = budget;
  const auto take = [&](std::size_t n) {
    if (n > left) return false;
    left -= n;
    return true;
  };
  // Each frame is a container and the index of its next member.
  struct Frame {
    const Json* node;
    std::size_t next;
  };
  std::vector<Frame> stack;
  const auto enter = [&](const Json& node) {
    if (node.is_object() || node.is_array()) {
      stack.push_back({&node, 0});
      return take(1);
    }
    return take(scalar_size(node));
  };
  if (!enter(value)) return false;
  while (!stack.empty()) {
    Frame& top = stack.back();
    const Json& node = *top.node;
    if (top.next == node.size()) {
      stack.pop_back();
      if (!take(1)) return false;
      continue;
    }
    const std::size_t index = top.next++;
    if (index > 0 && !take(1)) return false;
    if (const auto* object = node.get_ptr<const Json::object_t*>()) {
      const auto& [key, member] = *(object->begin() + static_cast<std::ptrdiff_t>(index));
      if (!take(escaped_size(key) + 1) || !enter(member)) return false;
    } else if (!enter(node[index])) {
      return false;
    }
  }
  return true;
}

// --- Reader messages --------------------------------------------------------------------------

std::string found_text(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return *value.get_ptr<const Json::boolean_t*>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(*value.get_ptr<const Json::number_unsigned_t*>()) + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(*value.get_ptr<const Json::number_integer_t*>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + float_text(*value.get_ptr<const Json::number_float_t*>()) + "`";
    case Json::value_t::string:
      return "string \"" + *value.get_ptr<const Json::string_t*>() + "\"";
    case Json::value_t::array:
    case Json::value_t::binary:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::null:
    case Json::value_t::discarded:
      break;
  }
  return "null";
}

std::string name_list(std::span<const std::string_view> names) {
  const auto quoted = [](std::string_view n) { return "`" + std::string(n) + "`"; };
  if (names.empty()) return "nothing";
  if (names.size() == 1) return quoted(names[0]);
  if (names.size() == 2) return quoted(names[0]) + " or " + quoted(names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += quoted(names[i]);
  }
  return out;
}

std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + found_text(value) + ", expected " + std::string(expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  return "invalid value: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

// --- Value readers ----------------------------------------------------------------------------

Read<bool> read_bool(const Json& value) {
  if (const auto* flag = value.get_ptr<const Json::boolean_t*>()) return *flag;
  return fail(invalid_type(value, "a boolean"));
}

Read<std::string> read_string(const Json& value) {
  if (const auto* text = value.get_ptr<const Json::string_t*>()) return *text;
  return fail(invalid_type(value, "a string"));
}

namespace {

Read<std::uint64_t> read_unsigned(const Json& value, std::uint64_t max, std::string_view type) {
  if (const auto* u = value.get_ptr<const Json::number_unsigned_t*>()) {
    if (*u > max) return fail(invalid_value(found_text(value), type));
    return *u;
  }
  if (const auto* i = value.get_ptr<const Json::number_integer_t*>()) {
    if (*i < 0 || static_cast<std::uint64_t>(*i) > max) return fail(invalid_value(found_text(value), type));
    return static_cast<std::uint64_t>(*i);
  }
  return fail(invalid_type(value, type));
}

Read<double> read_number(const Json& value, std::string_view type) {
  if (const auto* f = value.get_ptr<const Json::number_float_t*>()) {
    // JSON text has no infinities or NaN; a value built in code might.
    if (!std::isfinite(*f)) return fail("number out of range");
    return *f;
  }
  if (const auto* u = value.get_ptr<const Json::number_unsigned_t*>()) return static_cast<double>(*u);
  if (const auto* i = value.get_ptr<const Json::number_integer_t*>()) return static_cast<double>(*i);
  return fail(invalid_type(value, type));
}

}  // namespace

Read<std::uint8_t> read_u8(const Json& value) {
  auto n = read_unsigned(value, std::numeric_limits<std::uint8_t>::max(), "u8");
  if (!n) return fail(n.error());
  return static_cast<std::uint8_t>(*n);
}

Read<std::uint32_t> read_u32(const Json& value) {
  auto n = read_unsigned(value, std::numeric_limits<std::uint32_t>::max(), "u32");
  if (!n) return fail(n.error());
  return static_cast<std::uint32_t>(*n);
}

Read<std::uint64_t> read_u64(const Json& value) {
  return read_unsigned(value, std::numeric_limits<std::uint64_t>::max(), "u64");
}

Read<std::uint64_t> read_usize(const Json& value) {
  return read_unsigned(value, std::numeric_limits<std::uint64_t>::max(), "usize");
}

Read<double> read_f64(const Json& value) { return read_number(value, "f64"); }

Read<float> read_f32(const Json& value) {
  auto x = read_number(value, "f32");
  if (!x) return fail(x.error());
  return static_cast<float>(*x);
}

Read<std::size_t> read_variant(const Json& value, std::span<const std::string_view> names) {
  const auto find = [&](const std::string& name) -> Read<std::size_t> {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return i;
    return fail("unknown variant `" + name + "`, expected " + name_list(names));
  };
  if (const auto* name = value.get_ptr<const Json::string_t*>()) return find(*name);
  if (value.is_object()) {
    if (value.size() != 1) return fail(invalid_value("map", "map with a single key"));
    const auto& [name, content] = *value.get_ptr<const Json::object_t*>()->begin();
    auto index = find(name);
    if (!index) return index;
    if (!content.is_null()) return fail(invalid_type(content, "unit"));
    return index;
  }
  return fail(invalid_type(value, "string or map"));
}

Status read_struct(const Json& value, const Shape& shape, const ReadContext& context,
                   const std::function<Status(std::size_t, const Json&)>& read_field) {
  const std::string plain = "struct " + std::string(shape.name);
  if (value.is_array() && shape.array_form) {
    const std::string counted = plain + " with " + std::to_string(shape.fields.size()) + " elements";
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
      if (i < value.size()) {
        if (auto read = read_field(i, value[i]); !read) return read;
      } else if (shape.fields[i].presence != Presence::defaulted) {
        return fail(invalid_length(i, counted));
      }
    }
    if (value.size() > shape.fields.size()) {
      if (context.from_text()) return fail("trailing characters");
      return fail(invalid_length(value.size(), "fewer elements in array"));
    }
    return {};
  }
  const auto* object = value.get_ptr<const Json::object_t*>();
  if (object == nullptr) return fail(invalid_type(value, plain));

  std::vector<const Json::object_t::value_type*> entries;
  entries.reserve(object->size());
  for (const auto& entry : *object) entries.push_back(&entry);
  if (!context.from_text())
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });

  std::vector<bool> seen(shape.fields.size(), false);
  for (const auto* entry : entries) {
    const auto field =
        std::find_if(shape.fields.begin(), shape.fields.end(), [&](const Field& f) { return f.key == entry->first; });
    if (field == shape.fields.end()) {
      if (!shape.refuse_unknown) continue;
      std::vector<std::string_view> keys;
      for (const auto& f : shape.fields) keys.push_back(f.key);
      return fail("unknown field `" + entry->first + "`, expected " + name_list(keys));
    }
    if (context.from_text() && context.duplicates->contains({object, entry->first}))
      return fail("duplicate field `" + entry->first + "`");
    const auto index = static_cast<std::size_t>(field - shape.fields.begin());
    if (auto read = read_field(index, entry->second); !read) return read;
    seen[index] = true;
  }
  for (std::size_t i = 0; i < shape.fields.size(); ++i)
    if (!seen[i] && shape.fields[i].presence == Presence::required)
      return fail("missing field `" + std::string(shape.fields[i].key) + "`");
  return {};
}

// --- Parsing page text ------------------------------------------------------------------------

namespace {

constexpr std::size_t kDepthLimit = 128;

// Counts the bytes the parser has taken, so that events can be given a position.
struct CountingIterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  const char* at = nullptr;
  std::size_t* taken = nullptr;

  reference operator*() const { return *at; }
  CountingIterator& operator++() {
    ++at;
    ++*taken;
    return *this;
  }
  CountingIterator operator++(int) {
    auto before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at == other.at; }
};

std::string position_text(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const auto head = text.substr(0, offset);
  const auto line = 1 + std::count(head.begin(), head.end(), '\n');
  const auto last_newline = head.rfind('\n');
  const auto column = last_newline == std::string_view::npos ? offset : offset - last_newline - 1;
  return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::string syntax_message(std::string_view what, std::size_t offset, std::size_t size) {
  if (what.find("unexpected end of input") != std::string_view::npos) return "EOF while parsing a value";
  if (what.find("expected end of input") != std::string_view::npos) return "trailing characters";
  if (what.find("number overflow") != std::string_view::npos) return "number out of range";
  if (what.find("control character") != std::string_view::npos)
    return "control character (\\u0000-\\u001F) found while parsing a string";
  if (what.find("object key") != std::string_view::npos || what.find("string literal") != std::string_view::npos)
    return "key must be a string";
  if (offset >= size) return "EOF while parsing a value";
  if (what.find("number") != std::string_view::npos) return "invalid number";
  if (what.find("escape") != std::string_view::npos || what.find("surrogate") != std::string_view::npos ||
      what.find("\\u") != std::string_view::npos)
    return "invalid escape";
  if (what.find("UTF-8") != std::string_view::npos) return "invalid unicode code point";
  return "expected value";
}

// Builds the value from the parser's events, noting repeated keys and keeping the depth limit.
class TextBuilder {
 public:
  TextBuilder(std::string_view text, ParsedText& out, const std::size_t& taken)
      : text_(text), out_(out), taken_(taken) {}

  bool null() { return place(Json(nullptr)); }
  bool boolean(bool v) { return place(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return place(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return place(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return place(Json(v)); }
  bool string(std::string& v) { return place(Json(std::move(v))); }
  bool binary(Json::binary_t&) { return stop("expected value"); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& name) {
    auto* object = stack_.back()->get_ptr<Json::object_t*>();
    auto found = object->find(name);
    if (found != object->end()) {
      out_.duplicates.emplace(object, name);
      out_.replaced.push_back(std::move(found->second));
      found->second = nullptr;
      pending_ = &found->second;
    } else {
      pending_ = &(*object)[name];
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    const auto offset = position == 0 ? 0 : position - 1;
    if (error_.empty()) error_ = syntax_message(error.what(), offset, text_.size()) + position_text(text_, position);
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  bool stop(std::string_view message) {
    error_ = std::string(message) + position_text(text_, taken_);
    return false;
  }

  Json* slot() {
    if (stack_.empty()) return &out_.value;
    Json* top = stack_.back();
    if (top->is_array()) {
      top->push_back(nullptr);
      return &top->back();
    }
    return pending_;
  }

  bool place(Json v) {
    *slot() = std::move(v);
    if (stack_.empty()) out_.end_position = position_text(text_, taken_);
    return true;
  }

  bool open(Json v) {
    if (stack_.size() + 1 >= kDepthLimit) return stop("recursion limit exceeded");
    Json* target = slot();
    *target = std::move(v);
    stack_.push_back(target);
    return true;
  }

  bool close() {
    stack_.pop_back();
    if (stack_.empty()) out_.end_position = position_text(text_, taken_);
    return true;
  }

  std::string_view text_;
  ParsedText& out_;
  const std::size_t& taken_;
  std::vector<Json*> stack_;
  Json* pending_ = nullptr;
  std::string error_;
};

}  // namespace

Read<ParsedText> parse_text(std::string_view text) {
  // The parser would skip a byte-order mark; page text never carries one.
  if (text.starts_with("\xEF\xBB\xBF")) return fail("expected value" + position_text(text, 1));
  ParsedText parsed;
  std::size_t taken = 0;
  TextBuilder builder(text, parsed, taken);
  bool ok = false;
  try {
    ok = Json::sax_parse(CountingIterator{text.data(), &taken}, CountingIterator{text.data() + text.size(), &taken},
                         &builder);
  } catch (const std::exception& error) {
    return fail(std::string("unreadable text: ") + error.what());
  }
  if (!ok) return fail(builder.error().empty() ? "expected value" + position_text(text, taken) : builder.error());
  return parsed;
}

}  // namespace quorin::records
