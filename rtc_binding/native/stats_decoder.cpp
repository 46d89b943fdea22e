/*
 * Decodes a JSON statistics report, an array of objects, into typed records in one streaming pass.
 * Reader events go to ReportReader, which picks the record from an entry's "type" and then looks
 * up each key in a table built from the rows of stats_keys.h. Events that precede "type" are
 * buffered and replayed through the same handlers. Unknown keys are skipped, but an unknown tag, a
 * repeated known key or a value of the wrong type ends the whole parse.
 */
#include "rtc_binding/native/stats_decoder.h"

#include <bitset>
#include <limits>
#include <optional>
#include <unordered_map>

#include "base/json.h"

namespace quorin::rtc_binding::native::stats_request {

namespace {

// One JSON value as the reader delivered it. A DOM would lose what the rules need: whether a number
// was written as an integer, and keys that occur twice.
struct Value {
  enum Kind : uint8_t { Null, Bool, Signed, Unsigned, Float, String } kind = Null;
  bool boolean = false;
  int64_t signed_number = 0;
  uint64_t unsigned_number = 0;
  double float_number = 0;
  // Borrowed, not owned: it points at the reader's or a buffered event's string, and a conversion
  // may move the text out, so a Value is good for one use.
  std::string* text = nullptr;
};

// Accepts only numbers written as integers that fit the target. For uint32_t, 4294967295 passes,
// while 4294967296, -1 and 1.0 are refused. Range is tested before the cast, so nothing wraps or
// is cut off.
template <class Integer>
bool integer_from(const Value& value, Integer& out) {
  using Limits = std::numeric_limits<Integer>;
  if (value.kind == Value::Unsigned) {
    if (value.unsigned_number > static_cast<uint64_t>(Limits::max())) return false;
    out = static_cast<Integer>(value.unsigned_number);
    return true;
  }
  if (value.kind == Value::Signed) {
    const int64_t v = value.signed_number;
    if (v < 0 && !Limits::is_signed) return false;
    if (Limits::is_signed && (v < static_cast<int64_t>(Limits::min()) || v > static_cast<int64_t>(Limits::max()))) {
      return false;
    }
    if (!Limits::is_signed && static_cast<uint64_t>(v) > static_cast<uint64_t>(Limits::max())) return false;
    out = static_cast<Integer>(v);
    return true;
  }
  return false;
}

// Integers are welcome here, since a whole number may be written 3 instead of 3.0. From 2^53 up,
// the conversion may round.
bool float_from(const Value& value, double& out) {
  switch (value.kind) {
    case Value::Float:
      out = value.float_number;
      return true;
    case Value::Signed:
      out = static_cast<double>(value.signed_number);
      return true;
    case Value::Unsigned:
      out = static_cast<double>(value.unsigned_number);
      return true;
    default:
      return false;
  }
}

// A string's position in the wire table is the enumerator's value, so the table must be in enum
// order. A string outside it refuses the report.
template <class Enum>
bool enum_from(const Value& value, Enum& out) {
  if (value.kind != Value::String) return false;
  const auto& strings = WireStrings<Enum>::strings;
  for (size_t i = 0; i < strings.size(); ++i) {
    if (strings[i] == *value.text) {
      out = static_cast<Enum>(i);
      return true;
    }
  }
  return false;
}

// Converts one value into a member by the member's type; false refuses the report.
template <class T>
struct Assign {
  static bool apply(T& member, const Value& value) {
    if constexpr (std::is_same_v<T, bool>) {
      if (value.kind != Value::Bool) return false;
      member = value.boolean;
      return true;
    } else if constexpr (std::is_integral_v<T>) {
      return integer_from(value, member);
    } else if constexpr (std::is_same_v<T, double>) {
      return float_from(value, member);
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (value.kind != Value::String) return false;
      member = std::move(*value.text);
      return true;
    } else if constexpr (std::is_enum_v<T>) {
      return enum_from(value, member);
    } else {
      static_assert(std::is_same_v<T, DurationMap>, "a member type without a conversion");
      return false;  // a map is read entry by entry, never from one value
    }
  }
};
// Only optional members take null, which clears them; for the others null is a refused value. A
// present value follows the rules of the inner type, and the member changes only if that
// conversion succeeds.
template <class T>
struct Assign<std::optional<T>> {
  static bool apply(std::optional<T>& member, const Value& value) {
    if (value.kind == Value::Null) {
      member.reset();
      return true;
    }
    T inner = absent_value<T>();
    if (!Assign<T>::apply(inner, value)) return false;
    member = std::move(inner);
    return true;
  }
};

// One row with its member type erased. Both functions cast the void pointer back to the dictionary
// the row was declared for, so they must be given the address of that same dictionary.
struct FieldSpec {
  std::string_view key;
  bool is_map;
  bool (*assign)(void* dictionary, const Value& value);
  DurationMap* (*map)(void* dictionary);
};

// The row macro instantiates this for each member type, map or not; the compile-time branch lets
// the non-map rows compile and yield null.
template <class T>
DurationMap* as_map(T& member) {
  if constexpr (std::is_same_v<T, DurationMap>) {
    return &member;
  } else {
    return nullptr;
  }
}

template <class Dictionary>
struct Fields;

// Makes one table row into a FieldSpec. The captureless lambdas convert to plain function
// pointers, and the trailing comma lets rows stand side by side in the array.
#define QUORIN_STATS_FIELD(member, key, type)                                                              \
  FieldSpec{key, std::is_same_v<type, DurationMap>,                                                        \
            [](void* d, const Value& v) { return Assign<type>::apply(static_cast<Self*>(d)->member, v); }, \
            [](void* d) { return as_map(static_cast<Self*>(d)->member); }},
#define QUORIN_STATS_FIELDS(Name, TABLE)                                                    \
  template <>                                                                               \
  struct Fields<stats_dict::Name> {                                                         \
    using Self = stats_dict::Name;                                                          \
    static inline const auto specs = std::to_array<FieldSpec>({TABLE(QUORIN_STATS_FIELD)}); \
  };
QUORIN_STATS_DICTIONARIES(QUORIN_STATS_FIELDS)
#undef QUORIN_STATS_FIELDS
#undef QUORIN_STATS_FIELD

constexpr size_t max_record_fields = 128;

// Where a key of a record lands: the first of its dictionaries that names it.
struct Slot {
  const FieldSpec* field;
  uint16_t dictionary;
  uint16_t number;  // the field's place among the record's fields, for repeated keys
};

// Lookup data for one record type. The views in slots refer to the key literals of the rows, and a
// slot's dictionary number indexes the list of functions that find that part inside a record.
struct RecordTable {
  std::unordered_map<std::string_view, Slot> slots;
  std::vector<void* (*)(void* record)> dictionaries;
};

template <class Record, auto Member>
void* dictionary_of(void* record) {
  return &(static_cast<Record*>(record)->*Member);
}

template <class Record>
struct RecordTables {
  static const RecordTable& get() {
    static const RecordTable table = [] {
      RecordTable made;
      uint16_t number = 0;
      add_parts(made, number, std::make_index_sequence<std::tuple_size_v<decltype(Record::parts)>>{});
      return made;
    }();
    return table;
  }
  template <size_t... I>
  static void add_parts(RecordTable& made, uint16_t& number, std::index_sequence<I...>) {
    (add_part<std::get<I>(Record::parts)>(made, number), ...);
  }
  template <auto Member>
  static void add_part(RecordTable& made, uint16_t& number) {
    using Dictionary = std::remove_reference_t<decltype(std::declval<Record&>().*Member)>;
    const auto dictionary = static_cast<uint16_t>(made.dictionaries.size());
    made.dictionaries.push_back(&dictionary_of<Record, Member>);
    for (const auto& field : Fields<Dictionary>::specs) {
      // emplace leaves an existing key alone, so when two parts share a key the earlier one
      // receives the value and the later member keeps its default. The number still advances, so
      // it counts rows, not distinct keys.
      made.slots.emplace(field.key, Slot{&field, dictionary, number++});
    }
  }
};

// One getter per variant alternative. Tables and makers are indexed by the tag's position, so
// stats_tags and the alternatives of RtcStats must be in the same order.
template <size_t... I>
std::array<const RecordTable* (*)(), sizeof...(I)> record_tables(std::index_sequence<I...>) {
  return {[]() { return &RecordTables<std::variant_alternative_t<I, RtcStats>>::get(); }...};
}

template <size_t... I>
std::array<RtcStats (*)(), sizeof...(I)> record_makers(std::index_sequence<I...>) {
  return {[]() { return RtcStats(std::in_place_index<I>); }...};
}

constexpr auto alternatives = std::make_index_sequence<std::variant_size_v<RtcStats>>{};
// The last tag is special: its entries yield a record, but their keys are ignored in entry_key.
constexpr size_t track_tag = stats_tags.size() - 1;

std::optional<size_t> tag_index(std::string_view tag) {
  for (size_t i = 0; i < stats_tags.size(); ++i) {
    if (stats_tags[i] == tag) return i;
  }
  return std::nullopt;
}

// The reader's events of one entry before its "type" was seen, replayed once it is known.
struct Event {
  enum Kind : uint8_t { Key, Scalar, StartObject, EndObject, StartArray, EndArray } kind;
  Value value;
  std::string text;
};

class ReportReader {
 public:
  std::vector<RtcStats> entries;
  std::string failure;

  bool null() { return scalar(Value{}); }
  bool boolean(bool b) {
    Value v;
    v.kind = Value::Bool;
    v.boolean = b;
    return scalar(v);
  }
  bool number_integer(int64_t n) {
    Value v;
    v.kind = Value::Signed;
    v.signed_number = n;
    return scalar(v);
  }
  bool number_unsigned(uint64_t n) {
    Value v;
    v.kind = Value::Unsigned;
    v.unsigned_number = n;
    return scalar(v);
  }
  // The library also reports integers too large for 64 bits this way, so they are refused for
  // integer members and rounded for double ones.
  bool number_float(double n, const std::string&) {
    Value v;
    v.kind = Value::Float;
    v.float_number = n;
    return scalar(v);
  }
  bool string(std::string& s) {
    Value v;
    v.kind = Value::String;
    v.text = &s;
    return scalar(v);
  }
  bool binary(nlohmann::json::binary_t&) { return fail("binary value"); }
  bool start_object(size_t) { return open(true); }
  bool end_object() { return close(); }
  bool start_array(size_t) { return open(false); }
  bool end_array() { return close(); }
  bool key(std::string& k) {
    if (skip_depth_ > 0) return true;
    if (in_map_) {
      map_key_ = std::move(k);
      return true;
    }
    // Inside a nested value that is being buffered, "type" is an ordinary key; this test must come
    // before the one for the tag.
    if (!tag_ && buffer_depth_ > 0) {
      buffer_.push_back(Event{Event::Key, {}, std::move(k)});
      return true;
    }
    if (depth_ != 2) return fail("a key outside an entry");
    if (k == "type") {
      if (tag_ || expecting_tag_) return fail("\"type\" twice");
      expecting_tag_ = true;
      return true;
    }
    if (!tag_) {
      buffer_.push_back(Event{Event::Key, {}, std::move(k)});
      return true;
    }
    return entry_key(k);
  }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return fail("not JSON"); }

 private:
  // Keeps the first reason, and its false result tells the parser to stop.
  bool fail(std::string reason) {
    if (failure.empty()) failure = std::move(reason);
    return false;
  }

  bool scalar(const Value& value) {
    if (skip_depth_ > 0) return true;
    if (depth_ == 0) return fail("the report is not an array");
    if (depth_ == 1) return fail("an entry that is not an object");
    if (in_map_) {
      double number = 0;
      if (!float_from(value, number)) return fail("a map value that is not a number");
      (*current_map_)[map_key_] = number;
      return true;
    }
    if (expecting_tag_) {
      expecting_tag_ = false;
      if (value.kind != Value::String) return fail("a \"type\" that is not a string");
      const auto index = tag_index(*value.text);
      if (!index) return fail("unknown tag " + *value.text);
      return begin_record(*index);
    }
    if (!tag_) {
      Event event{Event::Scalar, value, {}};
      if (value.kind == Value::String) {
        event.text = std::move(*value.text);
        // The buffer may move its events as it grows, so the pointer is dropped here and aimed at
        // the event's own text on replay.
        event.value.text = nullptr;
      }
      buffer_.push_back(std::move(event));
      return true;
    }
    return member_value(value);
  }

  // The order of tests matters: skipped values are only counted, then the array and entry levels
  // are checked, and only then does a nested value count as buffered or as a member.
  bool open(bool object) {
    if (skip_depth_ > 0) {
      ++skip_depth_;
      return true;
    }
    if (depth_ == 0) {
      if (object) return fail("the report is not an array");
      depth_ = 1;
      return true;
    }
    if (depth_ == 1) {
      if (!object) return fail("an entry that is not an object");
      depth_ = 2;
      tag_.reset();
      expecting_tag_ = false;
      pending_.reset();
      buffer_.clear();
      return true;
    }
    if (in_map_) return fail("a map value that is not a number");
    if (expecting_tag_) return fail("a \"type\" that is not a string");
    if (!tag_) {
      buffer_.push_back(Event{object ? Event::StartObject : Event::StartArray, {}, {}});
      buffer_depth_ += 1;
      return true;
    }
    return member_open(object);
  }

  bool close() {
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    if (in_map_) {
      in_map_ = false;
      current_map_ = nullptr;
      return true;
    }
    if (depth_ == 2 && !tag_ && buffer_depth_ > 0) {
      buffer_.push_back(Event{Event::EndObject, {}, {}});  // object or array: both only close a level
      buffer_depth_ -= 1;
      return true;
    }
    if (depth_ == 2) {
      if (!tag_) return fail("an entry without \"type\"");
      entries_push();
      depth_ = 1;
      return true;
    }
    if (depth_ == 1) {
      depth_ = 0;
      return true;
    }
    return fail("unbalanced");
  }

  // Selects the record for the tag, then replays. For {"id":"a","type":...} the buffer holds a key
  // and a scalar, which now pass through key() and scalar() as if they had come after the tag.
  bool begin_record(size_t index) {
    tag_ = index;
    record_ = makers_[index]();
    table_ = tables_[index]();
    seen_.reset();
    record_address_ = std::visit([](auto& r) -> void* { return &r; }, record_);
    // Replay what came before "type" through the same handlers, now that the record is known.
    auto events = std::move(buffer_);
    buffer_.clear();
    for (auto& event : events) {
      bool ok = true;
      switch (event.kind) {
        case Event::Key:
          ok = key(event.text);
          break;
        case Event::Scalar:
          if (event.value.kind == Value::String) event.value.text = &event.text;
          ok = scalar(event.value);
          break;
        case Event::StartObject:
        case Event::StartArray:
          ok = open(event.kind == Event::StartObject);
          break;
        case Event::EndObject:
        case Event::EndArray:
          ok = close();
          break;
      }
      if (!ok) return false;
    }
    return true;
  }

  // Leaves pending_ empty for an ignored key, so its value is dropped later. Repeats are refused
  // for known keys only.
  bool entry_key(const std::string& k) {
    pending_.reset();
    if (*tag_ == track_tag) return true;
    const auto found = table_->slots.find(k);
    if (found == table_->slots.end()) return true;
    if (seen_[found->second.number]) return fail("\"" + k + "\" twice");
    seen_[found->second.number] = true;
    pending_ = found->second;
    return true;
  }

  bool member_value(const Value& value) {
    if (!pending_) return true;  // an ignored key
    const Slot slot = *pending_;
    pending_.reset();
    if (slot.field->is_map || !slot.field->assign(pending_dictionary_for(slot), value)) {
      return fail("a value its key does not accept: " + std::string(slot.field->key));
    }
    return true;
  }

  // An ignored object or array is skipped by depth: for "x":{"y":[1]} the count goes 1, 2, 1, 0. A
  // known key accepts a nested value only if it is an object and the member is a map.
  bool member_open(bool object) {
    if (!pending_) {
      skip_depth_ = 1;
      return true;
    }
    const Slot slot = *pending_;
    pending_.reset();
    if (!object || !slot.field->is_map) return fail("a value its key does not accept: " + std::string(slot.field->key));
    in_map_ = true;
    current_map_ = slot.field->map(pending_dictionary_for(slot));
    return true;
  }

  void* pending_dictionary_for(const Slot& slot) { return table_->dictionaries[slot.dictionary](record_address_); }

  void entries_push() {
    entries.push_back(std::move(record_));
    tag_.reset();
  }

  static inline const auto tables_ = record_tables(alternatives);
  static inline const auto makers_ = record_makers(alternatives);

  int depth_ = 0;  // 0 outside, 1 in the array, 2 in an entry
  int skip_depth_ = 0;
  int buffer_depth_ = 0;
  bool expecting_tag_ = false;
  bool in_map_ = false;
  std::string map_key_;
  DurationMap* current_map_ = nullptr;
  std::optional<size_t> tag_;
  std::optional<Slot> pending_;
  // Indexed by a slot's number, so the parts of one record may have at most 128 rows together.
  std::bitset<max_record_fields> seen_;
  std::vector<Event> buffer_;
  RtcStats record_;
  // Points into record_, whose alternative must not change until the entry is pushed; begin_record
  // takes it anew for each entry.
  void* record_address_ = nullptr;
  const RecordTable* table_ = nullptr;
};

}  // namespace

// Gives back the entries in report order, or the first failure and none of the entries read before
// it. "[]" is a valid, empty report, while empty text is "not JSON".
std::expected<std::vector<RtcStats>, DecodeFailure> parse_report(std::string_view text) {
  ReportReader reader;
  if (!nlohmann::json::sax_parse(text, &reader) || !reader.failure.empty()) {
    return std::unexpected(DecodeFailure{reader.failure.empty() ? "not JSON" : reader.failure});
  }
  return std::move(reader.entries);
}

}  // namespace quorin::rtc_binding::native::stats_request
