#include "base/json.h"

template class nlohmann::basic_json<>;
template class nlohmann::basic_json<nlohmann::ordered_map>;
QUORIN_JSON_INSTANCES(template, nlohmann::json)
QUORIN_JSON_INSTANCES(template, nlohmann::ordered_json)
