#include "engine/templates/Schema.h"

#include <map>
#include <memory>

#include <nlohmann/json.hpp>
// GCC 12 misreads the std::string replace inlined into valijson's JSON-pointer code as an
// overlapping copy, and (in sanitizer builds) the std::function moves inside the std::regex that
// valijson's URI code builds as reads of uninitialised memory: known false positives of that
// release, not faults of either library.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif

#include "engine/platform/Resources.h"

namespace cf {

bool CheckAgainstSchema(const nlohmann::json& document, const std::string& schemaPath, std::string& error) {
  static std::map<std::string, std::unique_ptr<valijson::Schema>> cache;
  auto it = cache.find(schemaPath);
  if (it == cache.end()) {
    std::string text, err;
    if (!Resources::ReadText(schemaPath, ".json", text, err)) {
      error = "schema: " + err;
      return false;
    }
    auto schema = std::make_unique<valijson::Schema>();
    try {
      nlohmann::json sj = nlohmann::json::parse(text);
      valijson::SchemaParser parser;
      valijson::adapters::NlohmannJsonAdapter adapter(sj);
      parser.populateSchema(adapter, *schema);
    } catch (const std::exception& e) {
      error = "schema " + schemaPath + ": " + e.what();
      return false;
    }
    it = cache.emplace(schemaPath, std::move(schema)).first;
  }
  valijson::Validator validator;
  valijson::ValidationResults results;
  valijson::adapters::NlohmannJsonAdapter target(document);
  if (validator.validate(*it->second, target, &results)) return true;
  valijson::ValidationResults::Error e;
  int shown = 0;
  error.clear();
  while (results.popError(e) && shown < 4) {
    std::string where;
    for (const std::string& c : e.context) where += c;
    error += (shown ? "; " : "") + where + ": " + e.description;
    ++shown;
  }
  return false;
}

}  // namespace cf
