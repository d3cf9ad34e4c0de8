#pragma once
// `cupfall validate`: loads every data file and reports each fault with its file, the object path
// inside it and the field.
#include <string>
#include <vector>

namespace cf::app {

struct DataFault {
  std::string message;  // "<file>: <object path>: <Component>.<field>: <what>"
};

// Checks the whole data root. Faults are appended in a stable order (by folder, then file name).
std::vector<DataFault> ValidateData();

}  // namespace cf::app
