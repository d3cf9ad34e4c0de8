#pragma once
// JSON Schema checks of data files (the structure of templates, scenes and other data), run by
// data validation before the field tables read a file.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace cf {

// Checks `document` against the schema stored at resource path `schemaPath`
// ("Schemas/Template"). False with `error` listing where and what failed.
bool CheckAgainstSchema(const nlohmann::json& document, const std::string& schemaPath, std::string& error);

}  // namespace cf
