/*
 * Extends a URL's query by one percent-encoded value; the key goes in as given.
 */
#include "engine/core/Url.h"

#include <cctype>

namespace cf {

std::string AppendQueryValue(const std::string& url, const std::string& key, const std::string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = url;
  out += url.find('?') == std::string::npos ? '?' : '&';
  out += key;
  out += '=';
  // Unsigned, because isalnum and the hex index need non-negative values: a space, 0x20, becomes
  // %20.
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace cf
