// The template loader: any bytes as a template file are compiled, checked against the field
// tables (instantiated into an inert scene, no component code run) and against the schema, or
// refused with an error naming the file. Nested templates come from the shipped data.
#include <string>

#include "FuzzSupport.h"
#include "engine/templates/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cf::fuzz::Setup();
  std::string error;
  if (!cf::TemplateLibrary::CheckText("Fuzz/Input", cf::fuzz::Text(data, size), &error) &&
      error.find("Fuzz/Input") == std::string::npos)
    __builtin_trap();  // an error that does not name the file
  return 0;
}
