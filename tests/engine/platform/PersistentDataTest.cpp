/*
 * Checks how the data folder is chosen, how it is created and how file names are turned into paths
 * inside it. The folder is process-wide state: each test sets it with SetPath and ends by passing
 * an empty string, which hands the choice back to the environment. EnvVar objects change the
 * variables for one block and undo the change when the block ends, so one case cannot leak into
 * the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "TestTempDir.h"
#include "engine/platform/PersistentData.h"

namespace cf {
namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : _name(name) {
    // The old value is copied because a later setenv may invalidate the pointer from getenv. An
    // unset variable leaves _old empty, which the destructor tells apart from one set to an empty
    // string.
    if (const char* old = std::getenv(name)) _old = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (_old)
      setenv(_name, _old->c_str(), 1);
    else
      unsetenv(_name);
  }

 private:
  // A bare pointer, so the name must outlive the object; the tests pass string literals.
  const char* _name;
  std::optional<std::string> _old;
};

TEST(PersistentData, FolderPrecedence) {
  PersistentData::SetPath("");
  {
    EnvVar profile("CUPFALL_PROFILE", nullptr), xdg("XDG_DATA_HOME", nullptr), home("HOME", "/home/player");
    EXPECT_EQ(PersistentData::Path(), "/home/player/.local/share/cupfall");
  }
  {
    // The trailing slash must not be doubled: /data/xdg/ gives /data/xdg/cupfall.
    EnvVar profile("CUPFALL_PROFILE", nullptr), xdg("XDG_DATA_HOME", "/data/xdg/"),
        home("HOME", "/home/player");
    EXPECT_EQ(PersistentData::Path(), "/data/xdg/cupfall");
  }
  {
    // A relative XDG_DATA_HOME is invalid and ignored.
    EnvVar profile("CUPFALL_PROFILE", nullptr), xdg("XDG_DATA_HOME", "rel"), home("HOME", "/home/player");
    EXPECT_EQ(PersistentData::Path(), "/home/player/.local/share/cupfall");
  }
  {
    // The profile variable is the whole folder, with no cupfall appended, and it beats
    // XDG_DATA_HOME. SetPath beats both until it is cleared.
    EnvVar profile("CUPFALL_PROFILE", "/tmp/p1"), xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(PersistentData::Path(), "/tmp/p1");
    PersistentData::SetPath("/tmp/option/");
    EXPECT_EQ(PersistentData::Path(), "/tmp/option");
    EXPECT_EQ(PersistentData::FilePath("settings.db"), "/tmp/option/settings.db");
    PersistentData::SetPath("");
    EXPECT_EQ(PersistentData::Path(), "/tmp/p1");
  }
}

TEST(PersistentData, EnsureExistsCreatesNestedFolders) {
  test::TempDir dir;
  PersistentData::SetPath(dir.Path() + "/a/b");
  std::string error;
  EXPECT_TRUE(PersistentData::EnsureExists(&error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "/a/b"));
  // A file in the way is reported, not replaced.
  std::filesystem::remove(dir.Path() + "/a/b");
  {
    std::FILE* f = std::fopen((dir.Path() + "/a/b").c_str(), "w");
    std::fclose(f);
  }
  // A regular file now holds the last path component, so the folder cannot be made and the error
  // has to name that path.
  EXPECT_FALSE(PersistentData::EnsureExists(&error));
  EXPECT_NE(error.find(dir.Path() + "/a/b"), std::string::npos);
  PersistentData::SetPath("");
}

TEST(PersistentData, FileNamesFromOutsideAreChecked) {
  PersistentData::SetPath("/tmp/cf");
  struct Case {
    std::string name;
    bool safe;
  };
  // The last name is 256 bytes, one more than the 255 that common file systems accept.
  const Case cases[] = {{"crosspromo_123.mp4", true},
                        {"events.jsonl", true},
                        {".hidden", true},
                        {"", false},
                        {".", false},
                        {"..", false},
                        {"../x.mp4", false},
                        {"a/b", false},
                        {"/etc/passwd", false},
                        {"a\\b", false},
                        {std::string("a\nb"), false},
                        {std::string(256, 'a'), false}};
  for (const Case& c : cases) {
    EXPECT_EQ(PersistentData::IsSafeFileName(c.name), c.safe) << c.name;
    // A refused name gives an empty path, so a caller can test for that instead of reaching
    // outside the folder.
    EXPECT_EQ(PersistentData::FilePath(c.name).empty(), !c.safe) << c.name;
  }
  PersistentData::SetPath("");
}

}  // namespace
}  // namespace cf
