#pragma once
// Shared set-up of the fuzz harnesses: the shipped data root, every type registered, the log
// silenced (a harness feeds millions of bad inputs; their errors are the point, not output).
#include <cstddef>
#include <cstdint>
#include <string>

namespace cf::fuzz {

// Once per process.
void Setup();
inline std::string Text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace cf::fuzz
