#pragma once
// Building web addresses from parts.
#include <string>

namespace cf {

// `url` with `key`=`value` added to its query (after "?" or "&"). The value is percent-encoded
// except for unreserved characters, so whatever it holds stays one query value.
std::string AppendQueryValue(const std::string& url, const std::string& key, const std::string& value);

}  // namespace cf
