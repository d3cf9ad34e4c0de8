/*
 * Plays many levels at once by starting this same program once per level and collecting what each
 * copy prints. The main loop keeps the job slots filled, waits on the children's pipes, gathers
 * each level's output and, at end of file, reaps the child and notes its exit code. Finished
 * results wait in a table indexed by level until the levels before them are done, so the callback
 * sees them in order. Outside Linux the function only refuses.
 */
#include "apps/cupfall/LevelJobs.h"

#include <cstdio>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

extern char** environ;
#endif

namespace cf::app {

#if defined(__linux__)

namespace {

// This very program, so that the children play with the same build.
bool OwnPath(std::string& path) {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return false;
  path.assign(buf, static_cast<std::size_t>(n));
  return true;
}

// Options left empty are not passed, so the child falls back on its own defaults. An option that
// changes how a level plays has to be added here too, or the children run without it.
std::vector<std::string> ChildArguments(const std::string& exe, const RunOptions& o, int level) {
  std::vector<std::string> a = {
      exe, "run", "--level", std::to_string(level), "--solution", "--seed", std::to_string(o.host.seed)};
  char seconds[32];
  // Seventeen significant digits bring a double back unchanged: 0.1 goes out as
  // 0.10000000000000001.
  std::snprintf(seconds, sizeof seconds, "%.17g", o.maxSeconds);
  a.insert(a.end(), {"--max-seconds", seconds});
  if (!o.host.data.empty()) a.insert(a.end(), {"--data", o.host.data});
  if (!o.host.safeArea.empty()) a.insert(a.end(), {"--safe-area", o.host.safeArea});
  if (!o.host.lang.empty()) a.insert(a.end(), {"--lang", o.host.lang});
  return a;
}

struct Child {
  pid_t pid = -1;
  int out = -1;  // read end of its standard output
  int level = 0;
};

// Starts the run of one level with its standard output on a pipe; its standard error is ours.
bool Start(const std::string& exe, const RunOptions& o, int level, Child& child, std::string& error) {
  int fds[2];
  // Close-on-exec keeps both ends out of children started later. The copy that dup2 puts on
  // standard output does not carry the flag, so it survives in the child.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::vector<std::string> args = ChildArguments(exe, o, level);
  std::vector<char*> argv;
  // argv points into the strings of args, which must stay unchanged until the spawn returns.
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its write end, or the pipe would never reach end of file when the child
  // exits.
  close(fds[1]);
  // posix_spawn returns its error number instead of setting errno.
  if (rc != 0) {
    close(fds[0]);
    error = "cannot start " + exe + ": " + std::strerror(rc);
    return false;
  }
  child = {pid, fds[0], level};
  return true;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 2;  // killed by a signal: it could not be played
}

}  // namespace

bool RunLevelsInProcesses(const RunOptions& o, int count, int jobs,
                          const std::function<void(const LevelOutcome&)>& inOrder, std::string& error) {
  std::string exe;
  if (!OwnPath(exe)) {
    error = "cannot find this program's own path";
    return false;
  }
  std::vector<LevelOutcome> outcomes(static_cast<std::size_t>(count));
  std::vector<bool> done(static_cast<std::size_t>(count), false);
  std::vector<Child> running;
  int next = 0, reported = 0;
  while (reported < count) {
    while (next < count && static_cast<int>(running.size()) < jobs) {
      Child c;
      if (!Start(exe, o, next, c, error)) {
        if (running.empty() && next == 0) return false;  // nothing started: play them in-process
        // Some are out already: this level is reported as not played.
        std::fprintf(stderr, "run: level %d: %s\n", next, error.c_str());
        done[static_cast<std::size_t>(next)] = true;
        outcomes[static_cast<std::size_t>(next)].level = next;
        ++next;
        continue;
      }
      outcomes[static_cast<std::size_t>(next)].level = next;
      running.push_back(c);
      ++next;
    }
    // No child is left when the last levels could not start; poll without a timeout would then
    // wait forever.
    if (!running.empty()) {
      std::vector<pollfd> fds;
      for (const Child& c : running) fds.push_back({c.out, POLLIN, 0});
      if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
        error = std::string("poll failed: ") + std::strerror(errno);
        for (const Child& c : running) kill(c.pid, SIGKILL);
      }
      // Backwards, because erasing entry i shifts only the entries after it, which are already
      // handled. With three children, erasing 1 moves 2 down while 0 still matches fds[0].
      for (std::size_t i = running.size(); i-- > 0;) {
        if (!fds[i].revents) continue;
        Child& c = running[i];
        LevelOutcome& out = outcomes[static_cast<std::size_t>(c.level)];
        char buf[4096];
        // One read per wake-up, so that it cannot block. A hang-up also sets revents, and the read
        // then returns 0 once the output is drained.
        const ssize_t n = read(c.out, buf, sizeof buf);
        if (n > 0) {
          out.line.append(buf, static_cast<std::size_t>(n));
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        close(c.out);
        int status = 0;
        while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
        }
        out.exitCode = ExitCodeOf(status);
        while (!out.line.empty() && (out.line.back() == '\n' || out.line.back() == '\r')) out.line.pop_back();
        done[static_cast<std::size_t>(c.level)] = true;
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    // If level 2 ends first, it waits here; when 0 and 1 are done, all three are reported in one
    // go.
    while (reported < count && done[static_cast<std::size_t>(reported)]) {
      inOrder(outcomes[static_cast<std::size_t>(reported)]);
      ++reported;
    }
  }
  return true;
}

#else

bool RunLevelsInProcesses(const RunOptions&, int, int, const std::function<void(const LevelOutcome&)>&,
                          std::string& error) {
  error = "levels side by side need processes, which this build does not start";
  return false;
}

#endif

}  // namespace cf::app
