#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer, libraries loaded at run time stay mapped until the process ends. Mesa's
// driver is loaded and unloaded with every GL context, and what it leaves on the heap would
// otherwise be reported from an "<unknown module>" that no suppression can name; kept mapped, its
// allocations keep their module, and those still held by its globals are not leaks at all.
extern "C" int dlclose(void*) { return 0; }
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
