// Reading data files: only regular files, whatever else sits in the data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestTempDir.h"
#include "engine/platform/Resources.h"

namespace cf {
namespace {

TEST(ResourcesTest, OnlyRegularFilesAreReadAndEverythingElseIsNamedInTheError) {
  test::TempDir dir;
  const std::string oldRoot = Resources::Root();
  Resources::SetRoot(dir.Path());
  std::ofstream(dir.File("Plain.json")) << "{\"a\": 1}";
  ASSERT_EQ(mkfifo(dir.File("Pipe.json").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.File("Folder.json"));
  std::filesystem::create_symlink(dir.File("Plain.json"), dir.File("Link.json"));

  struct Case {
    const char* path;
    bool read;
    const char* error;
  } cases[] = {
      {"Plain", true, ""},
      {"Link", true, ""},                     // a link to a regular file
      {"Pipe", false, "not a regular file"},  // would block for ever on open
      {"Folder", false, "not a regular file"},
      {"Missing", false, "file not found"},
  };
  for (const Case& c : cases) {
    std::string text, error;
    EXPECT_EQ(Resources::ReadText(c.path, ".json", text, error), c.read) << c.path;
    if (c.read) {
      EXPECT_EQ(text, "{\"a\": 1}") << c.path;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
      EXPECT_NE(error.find(c.path), std::string::npos) << "the error names the file: " << error;
    }
  }
  Resources::SetRoot(oldRoot);
}

}  // namespace
}  // namespace cf
