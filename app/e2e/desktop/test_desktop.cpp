/*
 * Runs programs as child processes with their output in a file and an environment stripped of the
 * surrounding session, and builds private display servers, window searches, screenshots and
 * launcher copies on top. Spawn forks the child, Process owns its pid and collects its exit
 * status, and RunCommand and RunToEnd wrap one Process around a command. XServer and
 * WaylandCompositor each keep their server as a Process and tell clients how to reach it through
 * ClientEnvironment. Readiness in another process is polled with WaitFor, except that Xvfb reports
 * its display number over a pipe.
 */
#include "app/e2e/desktop/test_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "app/e2e/settings_text.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Starts `command`; `pass_fd`, when given, becomes the child's descriptor 3.
pid_t Spawn(const std::vector<std::string>& command, const Environment& environment,
            const std::string& output, int pass_fd) {
  // The parent gets the pid, or -1 when fork fails. Everything below runs in the child alone,
  // which leaves by exec or _exit, so the parent's exit handlers and buffered output are not run
  // twice.
  pid_t child = fork();
  if (child != 0) return child;
  // The child leads a new process group whose id is its own pid. ~Process relies on this:
  // kill(-pid_) also reaches helpers the program started in that group.
  setpgid(0, 0);
  int input = open("/dev/null", O_RDONLY);
  int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Failures in the child surface as exit codes, not exceptions: 126 when a redirection cannot be
  // opened, 127 when the program cannot be executed.
  if (input < 0 || out < 0) _exit(126);
  dup2(input, 0);
  dup2(out, 1);
  dup2(out, 2);
  // Has to come before the loop that closes descriptors from 4 up. With a pipe on 5 and 6, 6 is
  // copied to 3, then both originals are closed, so the child keeps no read end.
  if (pass_fd >= 0) dup2(pass_fd, 3);
  for (int fd = 4; fd < 256; ++fd) close(fd);
  std::vector<char*> argv, envp;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  // execvp takes no environment argument; it hands on `environ` and takes PATH from it. The
  // pointers in argv and envp refer to the caller's strings, which last until the exec.
  environ = envp.data();
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

Environment CleanEnvironment(const Environment& extra) {
  // Entries ending in '=' match exactly one variable; "QT_" has none and so matches a whole
  // family, such as QT_QPA_PLATFORM.
  static const char* const kDropped[] = {
      "DISPLAY=",          "WAYLAND_DISPLAY=", "WAYLAND_SOCKET=",           "XDG_RUNTIME_DIR=",
      "XDG_SESSION_TYPE=", "XAUTHORITY=",      "DBUS_SESSION_BUS_ADDRESS=", "QT_"};
  Environment environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string variable = *entry;
    bool dropped = false;
    for (const char* prefix : kDropped) dropped = dropped || StartsWith(variable, prefix);
    // A variable given in `extra` replaces this process's own.
    for (const std::string& given : extra) {
      // The prefix keeps its '=', so "HOME=/tmp/a" drops HOME but not HOMEPAGE. Each entry needs
      // an '=': without it npos + 1 is 0, and the empty prefix matches every inherited variable.
      dropped = dropped || StartsWith(variable, given.substr(0, given.find('=') + 1));
    }
    if (!dropped) environment.push_back(variable);
  }
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

// ---------------------------------------------------------------- processes

Process::Process(const std::vector<std::string>& command, const Environment& environment,
                 const std::string& output)
    : pid_(Spawn(command, environment, output, -1)) {}

Process::~Process() {
  // Running() also collects a child that has ended, so no signal goes to a pid the system may have
  // given to another process.
  if (!Running()) return;
  kill(-pid_, SIGTERM);
  if (Wait(std::chrono::seconds(2)) >= 0) return;
  kill(-pid_, SIGKILL);
  // SIGKILL alone would leave a zombie; this wait collects it, for at most about five seconds.
  Wait(std::chrono::seconds(5));
}

// A zero timeout still checks at least once, because WaitFor tests its condition before it looks
// at the clock.
bool Process::Running() { return Wait(std::chrono::milliseconds(0)) < 0; }

int Process::Wait(std::chrono::milliseconds timeout) {
  // A child can be collected only once, so the stored code must answer later calls.
  if (exit_code_ >= 0) return exit_code_;
  WaitFor(
      [this] {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        // Both forms are zero or more, which leaves -1 to mean "not ended": exit(3) gives 3, and
        // death by SIGKILL (9) gives 137.
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
      },
      timeout);
  return exit_code_;
}

int Process::WaitForEnd() {
  if (exit_code_ >= 0) return exit_code_;
  int status = 0;
  while (waitpid(pid_, &status, 0) != pid_) {
    // A signal handled by this process interrupts waitpid and is no reason to stop. On another
    // error the result is still -1.
    if (errno != EINTR) return exit_code_;
  }
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exit_code_;
}

Finished RunToEnd(const std::vector<std::string>& command, const Environment& environment) {
  TempDir folder;
  std::string output = folder.File("output");
  Finished finished;
  {
    Process process(command, environment, output);
    finished.exit_code = process.WaitForEnd();
  }
  finished.output = TempDir::ReadFile(output);
  return finished;
}

Finished RunCommand(const std::vector<std::string>& command, const Environment& environment,
                    std::chrono::milliseconds timeout) {
  TempDir folder;
  std::string output = folder.File("output");
  Finished finished;
  {
    Process process(command, environment, output);
    // After a timeout exit_code stays -1, although the destructor then ends the program at the
    // closing brace. The output is read only after that, so it includes what the program wrote
    // while being ended.
    finished.exit_code = process.Wait(timeout);
  }
  finished.output = TempDir::ReadFile(output);
  return finished;
}

// ---------------------------------------------------------------- X

XServer::XServer(bool window_manager) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("no pipe for Xvfb");
  // Xvfb picks a free display number and writes it to descriptor 3.
  pid_t child = Spawn(
      {"Xvfb", "-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"},
      CleanEnvironment(), folder_.File("xvfb.log"), pipe_fds[1]);
  // While this process held the write end, a dead Xvfb would cause no end of file, and the loop
  // below would sit out its poll timeout.
  close(pipe_fds[1]);
  std::string number;
  struct pollfd readable {
    pipe_fds[0], POLLIN, 0
  };
  char c = 0;
  // Reads up to the newline: "42\n" gives display ":42". If Xvfb exits first, poll reports the
  // hang-up, read returns 0 and the loop ends.
  while (poll(&readable, 1, 10000) == 1 && read(pipe_fds[0], &c, 1) == 1 && c != '\n') {
    number += c;
  }
  close(pipe_fds[0]);
  // Ownership is taken before the checks, so a throw below still ends Xvfb through the member's
  // destructor.
  server_ = std::make_unique<Process>(child);
  if (number.empty()) {
    throw std::runtime_error("Xvfb did not start: " + TempDir::ReadFile(folder_.File("xvfb.log")));
  }
  display_ = ":" + number;
  if (!window_manager) return;

  // Members are destroyed in reverse order of declaration, so openbox ends before the server it is
  // connected to.
  window_manager_ = std::make_unique<Process>(
      std::vector<std::string>{"openbox"}, ClientEnvironment({"HOME=" + folder_.path().string()}),
      folder_.File("openbox.log"));
  // openbox announces its desktops once it manages the screen; on a busy
  // machine, with many servers starting at once, that can take a while.
  if (!WaitFor([this] { return Xdotool({"get_num_desktops"}).exit_code == 0; },
               std::chrono::seconds(60))) {
    throw std::runtime_error("openbox did not start: " +
                             TempDir::ReadFile(folder_.File("openbox.log")));
  }
  // The first key sent on a new server makes the test keyboard the core
  // keyboard, and every client hears that the keyboard mapping changed:
  // openbox then drops its key bindings and takes them again, and a key
  // that comes in between goes to the focused window instead (Alt+F4 or
  // Alt+Tab was lost that way). So the change happens here, with a key that
  // does nothing, before any window is up: whatever a test waits for the
  // window manager to do with a window comes after openbox took its
  // bindings again.
  Xdotool({"key", "shift"});
}

Environment XServer::ClientEnvironment(const Environment& extra) const {
  Environment variables{"DISPLAY=" + display_};
  variables.insert(variables.end(), extra.begin(), extra.end());
  return CleanEnvironment(variables);
}

Finished XServer::Xdotool(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command{"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunCommand(command, ClientEnvironment(), std::chrono::seconds(10));
}

bool XServer::ClickUntilFocused(const std::string& window, int x, int y) const {
  return WaitFor(
      [&] {
        // The focus is tested before each click, so a window that already has it is not clicked.
        // `window` must be the decimal id as xdotool prints it.
        if (Xdotool({"getwindowfocus"}).output == window + "\n") return true;
        Xdotool(
            {"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
        return false;
      },
      std::chrono::seconds(60));
}

std::string XServer::FindWindow(const std::string& title, bool visible) const {
  std::vector<std::string> search{"search", "--limit", "1"};
  if (visible) search.push_back("--onlyvisible");
  // xdotool treats the name as a regular expression. The anchors keep "New User" from matching a
  // longer title, but special characters in `title` keep their pattern meaning.
  search.insert(search.end(), {"--name", "^" + title + "$"});
  std::string window;
  WaitFor(
      [&] {
        Finished found = Xdotool(search);
        window = found.exit_code == 0 ? found.output.substr(0, found.output.find('\n')) : "";
        return !window.empty();
      },
      std::chrono::seconds(60));
  return window;
}

int Picture::Luminance(int x, int y) const {
  // Rows are stored one after another, three bytes a pixel: x 2, y 1 at width 10 starts at byte
  // 36. The coordinates must lie inside the picture, as nothing checks them.
  const unsigned char* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  // The weights add up to 1000, so white stays 255; pure red gives 76 after truncation.
  return (pixel[0] * 299 + pixel[1] * 587 + pixel[2] * 114) / 1000;
}

void Picture::WriteGrey(const std::string& file, int left, int top, int part_width, int part_height,
                        int times) const {
  std::string bytes = "P5\n" + std::to_string(part_width * times) + " " +
                      std::to_string(part_height * times) + "\n255\n";
  for (int y = 0; y < part_height * times; ++y) {
    for (int x = 0; x < part_width * times; ++x) {
      // Integer division repeats each source pixel: with times 3, x 0 to 2 read column `left` and
      // x 3 to 5 the next one.
      bytes += static_cast<char>(Luminance(left + x / times, top + y / times));
    }
  }
  TempDir::WriteFile(file, bytes);
}

Picture GrabWindow(const XServer& server, const std::string& window) {
  TempDir folder;
  std::string file = folder.File("window.xwd");
  Finished grabbed = RunCommand({"xwd", "-silent", "-id", window, "-out", file},
                                server.ClientEnvironment(), std::chrono::seconds(10));
  if (grabbed.exit_code != 0) throw std::runtime_error("xwd failed: " + grabbed.output);
  std::string data = TempDir::ReadFile(file);

  // The XWD header: 25 big-endian 32-bit fields, the window name, the
  // colour map, then the pixels of a true-colour image row by row.
  auto field = [&](int index) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + index * 4;
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  };
  // Must precede the first call of field(): 25 fields of 4 bytes make the 100 bytes it may read.
  if (data.size() < 100) throw std::runtime_error("xwd wrote no picture");
  uint32_t header_size = field(0), width = field(4), height = field(5), byte_order = field(7),
           bits_per_pixel = field(11), bytes_per_line = field(12), red_mask = field(14),
           green_mask = field(15), blue_mask = field(16), colours = field(19);
  if (bits_per_pixel != 32) throw std::runtime_error("xwd: not 32 bits per pixel");
  size_t start = header_size + colours * 12;
  if (data.size() < start + static_cast<size_t>(bytes_per_line) * height) {
    throw std::runtime_error("xwd: the picture is cut short");
  }
  auto channel = [](uint32_t value, uint32_t mask) {
    int shift = 0;
    // Counts the zero bits below the mask: 0xff0000 gives shift 16, so 0x123456 yields 0x12. The
    // test for a zero mask keeps the loop from running forever.
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    return static_cast<unsigned char>((value >> shift) & 0xff);
  };
  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Rows are stepped by bytes_per_line, not width * 4, because the server may pad them.
      const auto* p =
          reinterpret_cast<const unsigned char*>(data.data()) + start + y * bytes_per_line + x * 4;
      // Pixels have their own byte order, unlike the big-endian header. With order 0, bytes 56 34
      // 12 00 (hex) make 0x123456.
      uint32_t value = byte_order == 0 ? (p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24)
                                       : (p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]);
      picture.rgb.push_back(channel(value, red_mask));
      picture.rgb.push_back(channel(value, green_mask));
      picture.rgb.push_back(channel(value, blue_mask));
    }
  }
  return picture;
}

// ---------------------------------------------------------------- Wayland

namespace {
// The name is relative to XDG_RUNTIME_DIR, so compositors running side by side can share it: each
// has its own folder.
constexpr const char* kWaylandSocket = "wayland-tolvane";
}

WaylandCompositor::WaylandCompositor() {
  fs::permissions(runtime_.path(), fs::perms::owner_all, fs::perm_options::replace);
  compositor_ = std::make_unique<Process>(
      std::vector<std::string>{"weston", "--backend=headless-backend.so", "--no-config",
                               "--idle-time=0", std::string("--socket=") + kWaylandSocket},
      CleanEnvironment({"XDG_RUNTIME_DIR=" + runtime_.path().string()}), logs_.File("weston.log"));
  if (!WaitFor([this] { return fs::exists(runtime_.path() / kWaylandSocket); })) {
    throw std::runtime_error("weston did not start: " + Log());
  }
}

Environment WaylandCompositor::ClientEnvironment(const Environment& extra) const {
  Environment variables{"XDG_RUNTIME_DIR=" + runtime_.path().string(),
                        std::string("WAYLAND_DISPLAY=") + kWaylandSocket};
  variables.insert(variables.end(), extra.begin(), extra.end());
  return CleanEnvironment(variables);
}

std::string WaylandCompositor::Log() const { return TempDir::ReadFile(logs_.File("weston.log")); }

// ---------------------------------------------------------------- the launcher

LauncherCopy::LauncherCopy() { fs::copy_file(TOLVANE_LAUNCHER, launcher); }

std::string LauncherCopy::Recorder(const std::string& name) const {
  std::string recorder = folder.File(name);
  // A second call for the same name returns the existing copy; copy_file would throw on an
  // existing target.
  if (!fs::exists(recorder)) fs::copy_file(TOLVANE_RECORDER, recorder);
  return recorder;
}

size_t LauncherCopy::Starts(const std::string& name, size_t expected) const {
  auto lines = [&] {
    std::string log = TempDir::ReadFile(folder.File(name + ".log"));
    return static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
  };
  WaitFor([&] { return lines() >= expected; }, std::chrono::minutes(2));
  // Counts afresh instead of returning `expected`, so a surplus start logged by now shows: two
  // lines where one was expected give 2.
  return lines();
}

std::string LauncherCopy::Setting(const std::string& section, const std::string& key) const {
  return Lookup(TempDir::ReadFile(settings), section, key).value_or("<missing>");
}

Environment LauncherCopy::Driver(const std::string& script) const {
  std::string file = folder.File("driver-script");
  TempDir::WriteFile(file, script);
  // CleanEnvironment drops inherited QT_ variables, so these two only reach the launcher when
  // passed as `extra`. Each call writes the same script file.
  return {std::string("QT_PLUGIN_PATH=") + TOLVANE_PLUGIN_PATH,
          "QT_QPA_GENERIC_PLUGINS=tolvanedriver:" + file};
}
