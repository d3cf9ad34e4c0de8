/*
 * Bridges C++ to the page through small JavaScript functions that keep their state on Module, so
 * calls made at different times see the same storage and audio objects. Mounting starts an
 * asynchronous load and returns at once; the caller polls StorageReady() until the load has ended,
 * well or badly. After that, flushes requested through PersistentData reach the same JavaScript
 * object. Audio follows a separate path, where page gestures and SetAudioSuspended() act on one
 * shared list of contexts and a suspended flag.
 */
#if defined(__EMSCRIPTEN__)
#include "engine/platform/web/WebPlatform.h"

#include <emscripten/emscripten.h>

#include "engine/core/Log.h"
#include "engine/platform/PersistentData.h"

namespace cf {
namespace {

// The JavaScript inside EM_JS is not C++: clang-format would break it ("===" into "== =").
// clang-format off
// Module.cupfallStorage: {ready, busy, again, flushes, failed}. syncfs works on the whole mount,
// so one copy in flight at a time is enough and later requests fold into the next copy.
EM_JS(void, cupfall_web_mount_storage, (const char* folderPtr), {
  var folder = UTF8ToString(folderPtr);
  var s = Module.cupfallStorage = {ready: false, busy: false, again: false, flushes: 0, failed: false};
  s.flush = function() {
    // A copy out before the load has finished would replace the stored files with a folder that is
    // still empty, so early requests are dropped, not queued.
    if (!s.ready || s.failed) return;
    if (s.busy) { s.again = true; return; }
    s.busy = true;
    FS.syncfs(false, function(err) {
      s.busy = false;
      if (err) console.error("Storage: cannot save " + folder + " to IndexedDB: " + err);
      else s.flushes++;
      // Runs after a failed copy too. Three requests during one copy set the flag once, so two
      // copies are made in all. The flag is cleared first, or the next copy would schedule another
      // without end.
      if (s.again) { s.again = false; s.flush(); }
    });
  };
  try {
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
  } catch (e) {
    console.error("Storage: cannot mount " + folder + ": " + e + "; progress is kept for this session only");
    s.failed = true;
    // Ready is set even on failure, so a caller waiting for storage goes on; the failed flag then
    // turns each flush into a no-op.
    s.ready = true;
    return;
  }
  FS.syncfs(true, function(err) {
    if (err) {
      console.error("Storage: IndexedDB refused (" + err + "); progress is kept for this session only");
      s.failed = true;
    }
    s.ready = true;
  });
});

EM_JS(int, cupfall_web_storage_ready, (), {
  return Module.cupfallStorage && Module.cupfallStorage.ready ? 1 : 0;
});
EM_JS(int, cupfall_web_storage_flushes, (), {
  return Module.cupfallStorage ? Module.cupfallStorage.flushes : 0;
});
EM_JS(void, cupfall_web_flush, (), {
  if (Module.cupfallStorage) Module.cupfallStorage.flush();
});

// Module.cupfallAudio: the page-level unlock. Emscripten's OpenAL keeps its Web Audio contexts in
// AL.contexts; each is resumed inside a user gesture, the only place a phone allows it.
EM_JS(void, cupfall_web_install_audio_unlock, (), {
  if (Module.cupfallAudio) return;
  var a = Module.cupfallAudio = {suspended: false};
  a.contexts = function() {
    var out = [];
    // AL is undefined when OpenAL is not part of the build, and typeof tests that without
    // throwing.
    if (typeof AL != "undefined" && AL.contexts)
      for (var id in AL.contexts)
        if (AL.contexts[id] && AL.contexts[id].audioCtx) out.push(AL.contexts[id].audioCtx);
    return out;
  };
  a.state = function() {
    var c = a.contexts();
    return c.length ? c[0].state : "none";
  };
  a.unlock = function() {
    // Without this check a key press could restart sound that SetAudioSuspended() has stopped.
    if (a.suspended) return;
    a.contexts().forEach(function(ctx) { if (ctx.state != "running") ctx.resume(); });
  };
  ["touchend", "pointerup", "mouseup", "click", "keydown"].forEach(function(type) {
    // Listening in the capture phase lets the unlock run before handlers on inner elements, which
    // could stop the event from reaching the document.
    document.addEventListener(type, a.unlock, true);
  });
});
EM_JS(void, cupfall_web_set_audio_suspended, (int suspended), {
  var a = Module.cupfallAudio;
  if (!a) return;
  a.suspended = !!suspended;
  a.contexts().forEach(function(ctx) { if (suspended) ctx.suspend(); else ctx.resume(); });
});

EM_JS(int, cupfall_web_page_hidden, (), {
  return document.hidden ? 1 : 0;
});
EM_JS(int, cupfall_web_query_length, (const char* name), {
  var value = new URLSearchParams(location.search).get(UTF8ToString(name));
  return value === null ? -1 : lengthBytesUTF8(value);
});
EM_JS(void, cupfall_web_query_copy, (const char* name, char* out, int size), {
  var value = new URLSearchParams(location.search).get(UTF8ToString(name)) || "";
  stringToUTF8(value, out, size);
});
// clang-format on

}  // namespace

void WebPlatform::MountStorage(const std::string& folder) {
  cupfall_web_mount_storage(folder.c_str());
  PersistentData::SetPath(folder);
  PersistentData::SetFlushHandler([] { cupfall_web_flush(); });
}

bool WebPlatform::StorageReady() {
  return cupfall_web_storage_ready() != 0;
}

int WebPlatform::StorageFlushes() {
  return cupfall_web_storage_flushes();
}

void WebPlatform::InstallAudioUnlock() {
  cupfall_web_install_audio_unlock();
}

void WebPlatform::SetAudioSuspended(bool suspended) {
  cupfall_web_set_audio_suspended(suspended ? 1 : 0);
}

bool WebPlatform::PageHidden() {
  return cupfall_web_page_hidden() != 0;
}

std::string WebPlatform::QueryParameter(const std::string& name) {
  const int n = cupfall_web_query_length(name.c_str());
  // -1 means the parameter is absent and 0 that it has no text; both give an empty string.
  if (n <= 0) return {};
  // stringToUTF8 counts the closing zero in its size: "44,34" needs 6 bytes, and the resize cuts
  // the string back to 5.
  std::string value(static_cast<std::size_t>(n) + 1, '\0');
  cupfall_web_query_copy(name.c_str(), value.data(), n + 1);
  value.resize(static_cast<std::size_t>(n));
  return value;
}

}  // namespace cf
#endif  // __EMSCRIPTEN__
