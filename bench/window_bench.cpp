// Measures how soon a first start puts the New User window on screen: from
// just before the process is made to the moment the X server maps a window
// captioned "New User" (a MapNotify on the root window, which with no window
// manager is every top-level window's parent). The launcher, started with no
// settings file so that it opens the first-run setup, against the New User
// floor (new_user_floor_qt.cpp), in alternating rounds (forward, then
// backward) after warm-up rounds. Each program is ended once its window is
// mapped. Prints a table of its own (medians; the ratio is the median of the
// ratios within each round) and appends the goal's verdict to --goals.
//   window_bench --launcher PATH --floor PATH --work FOLDER [--rounds N]
//                [--warmup N] [--goals FILE] [--log FILE]
// Runs on the X display of DISPLAY.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kCaption = "New User";
constexpr int kPatienceMs = 30000;

struct Contender {
  std::string case_name;
  std::string program;  // copied into `folder`, started from there
  std::string folder;
  std::vector<double> ms;
};

class Display {
 public:
  Display() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_)) throw std::runtime_error("no X display");
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~Display() { xcb_disconnect(connection_); }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  /// Waits for a top-level window captioned kCaption to be mapped; false
  /// when none is within the patience.
  bool WaitForMappedWindow(Clock::time_point deadline) {
    while (Clock::now() < deadline) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&free)> owned(event, &free);
        if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
        auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (Caption(map->window) == kCaption) return true;
      }
      if (xcb_connection_has_error(connection_)) throw std::runtime_error("X display lost");
      pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
      poll(&fd, 1, std::max(left, 0));
    }
    return false;
  }

 private:
  std::string Caption(xcb_window_t window) {
    xcb_get_property_cookie_t cookie = xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    if (reply == nullptr) return {};
    std::string caption(static_cast<const char*>(xcb_get_property_value(reply)),
                        xcb_get_property_value_length(reply));
    free(reply);
    return caption;
  }

  xcb_connection_t* connection_;
};

/// One start to the window on screen, in milliseconds; the program is then
/// ended. The folder holds nothing but the program, so the launcher makes a
/// first start.
double MeasureOnce(Display& display, const Contender& contender, int log_fd) {
  for (const fs::directory_entry& entry : fs::directory_iterator(contender.folder)) {
    if (entry.path() != contender.program) fs::remove_all(entry.path());
  }
  Clock::time_point start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(log_fd, 1);
    dup2(log_fd, 2);
    if (chdir(contender.folder.c_str()) != 0) _exit(126);
    execl(contender.program.c_str(), contender.program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child < 0) throw std::runtime_error("cannot start " + contender.program);
  bool mapped = display.WaitForMappedWindow(start + std::chrono::milliseconds(kPatienceMs));
  Clock::time_point on_screen = Clock::now();
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  if (!mapped) throw std::runtime_error(contender.case_name + ": no New User window came");
  return std::chrono::duration<double, std::milli>(on_screen - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Fixed(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

std::map<std::string, std::string> Options(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strncmp(argv[i], "--", 2) != 0) throw std::invalid_argument(argv[i]);
    options[argv[i] + 2] = argv[i + 1];
  }
  return options;
}

Contender Prepare(const std::string& case_name, const std::string& program,
                  const fs::path& folder) {
  fs::create_directories(folder);
  fs::path copy = folder / fs::path(program).filename();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  return {case_name, copy.string(), folder.string(), {}};
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::map<std::string, std::string> options = Options(argc, argv);
    if (!options.count("launcher") || !options.count("floor") || !options.count("work")) {
      throw std::invalid_argument("--launcher, --floor and --work are needed");
    }
    int rounds = std::stoi(options.count("rounds") ? options["rounds"] : "30");
    int warmup = std::stoi(options.count("warmup") ? options["warmup"] : "3");
    std::string log = options.count("log") ? options["log"] : "/dev/null";
    int log_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log_fd < 0) throw std::runtime_error("cannot open " + log);
    fs::path work = options["work"];
    Contender contenders[2] = {Prepare("Linux, first start to the New User window on screen",
                                       options["launcher"], work / "launcher"),
                               Prepare("Linux, the New User floor to its dialog on screen",
                                       options["floor"], work / "floor")};

    Display display;
    std::vector<double> ratios;
    for (int round = 0; round < warmup + rounds; ++round) {
      double ms[2];
      for (int k = 0; k < 2; ++k) {
        int i = round % 2 == 0 ? k : 1 - k;
        ms[i] = MeasureOnce(display, contenders[i], log_fd);
      }
      if (round < warmup) continue;
      for (int i = 0; i < 2; ++i) contenders[i].ms.push_back(ms[i]);
      ratios.push_back(ms[0] / ms[1]);
    }

    std::printf("| Case | Program | To the window on screen, ms | ÷ the New User floor |\n");
    std::printf("|---|---|--:|--:|\n");
    double ratio = Median(ratios);
    for (int i = 0; i < 2; ++i) {
      std::printf("| %s | %s | %s | %s× |\n", contenders[i].case_name.c_str(),
                  fs::path(contenders[i].program).filename().c_str(),
                  Fixed(Median(contenders[i].ms), 1).c_str(),
                  i == 0 ? Fixed(ratio, 2).c_str() : "1.00");
    }
    std::string line =
        "- Linux first start, the New User window on screen against a bare dialog: " +
        Fixed(ratio, 2) + "× (goal ≤ 1.05): " + (ratio <= 1.05 ? "met" : "MISSED");
    std::fprintf(stderr, "%s\n", line.c_str());
    if (options.count("goals")) std::ofstream(options["goals"], std::ios::app) << line << "\n";
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
