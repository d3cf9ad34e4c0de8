#pragma once
// What the browser build needs from the page beyond the window: lasting storage for the data
// folder, audio that starts on the first touch, and the page's address. Only the browser build
// has these (the functions exist only under emscripten); the desktop needs none of them.
//
// Storage: the data folder lives in the browser's memory. MountStorage() puts an IndexedDB-backed
// folder there and copies the stored files in, which takes a moment: nothing may open a file in it
// before StorageReady(). From then on every PersistentData::Flush() (the settings store flushes
// after each commit) copies the folder back to IndexedDB; flushes that come while a copy is under
// way are merged into one more copy after it. Where the browser refuses IndexedDB (a private
// window, a page opened from a file), the folder stays in memory for the session and an error
// says that progress will not be kept.
#include <string>

namespace cf {

class WebPlatform {
 public:
  static void MountStorage(const std::string& folder);
  static bool StorageReady();
  // Copies made to IndexedDB so far (the browser test waits on it).
  static int StorageFlushes();

  // Page-level listeners resume every audio context on the first touch, click or key: a phone's
  // browser keeps audio silent until then.
  static void InstallAudioUnlock();
  // Suspends audio while the tab is hidden and resumes it when it shows again.
  static void SetAudioSuspended(bool suspended);

  static bool PageHidden();
  // The value of `name` in the page address's query, or empty.
  static std::string QueryParameter(const std::string& name);
};

}  // namespace cf
