// The start's floor on Linux: the least Qt program that does what an
// ordinary start of the launcher must, written without the launcher's code,
// and ended the way the launcher ends.
//
// Its settings file lies beside it, named like it with ".ini". It reads the
// file once and finds its four sections in that one pass; it makes the five
// reads (the next launch date, the first-run flag, the slot index, the
// program slot, the highest slot index) from what it read and the three
// writes (the next launch date as tomorrow, today's program, the next slot
// index), each one atomic: the whole text to a new file beside it, flushed
// to disk with fsync, renamed over it, the section offsets moved by the
// edit. It starts the program detached once (posix_spawn, a session of its
// own, standard streams on /dev/null, never waited for), shows the Loading
// window, posts the quit request and turns the loop until the window has
// been painted once and the request taken, then ends with _Exit. Dates are
// written m/d/yy, the C locale's short date form.
// It has no error handling beyond ending with exit code 1.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QWidget>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

extern char** environ;

namespace {

std::string SettingsPath() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0) std::_Exit(1);
  std::string settings(path, static_cast<size_t>(length));
  size_t dot = settings.rfind('.');
  if (dot == std::string::npos || dot < settings.rfind('/')) dot = settings.size();
  return settings.substr(0, dot) + ".ini";
}

std::string ReadWhole(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  struct stat info;
  if (fstat(fd, &info) == 0) text.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  ssize_t count;
  while (done < text.size() && (count = read(fd, text.data() + done, text.size() - done)) > 0) {
    done += static_cast<size_t>(count);
  }
  text.resize(done);
  close(fd);
  return text;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The four sections the start uses: where each one's lines begin and end
// (the next section line, or the end of the text); begin == npos: missing.
enum Section { kFirst, kNext, kPrograms, kToday, kSections };
constexpr std::array<std::string_view, kSections> kSectionNames{"First", "Next", "Programs",
                                                                "today"};
struct Range {
  size_t begin = std::string::npos, end = std::string::npos;
};

class Settings {
 public:
  explicit Settings(std::string path) : path_(std::move(path)), text_(ReadWhole(path_)) {
    // The one pass: the first section line of each name, and its end.
    int open = -1;
    for (size_t at = 0; at < text_.size();) {
      const char* end =
          static_cast<const char*>(std::memchr(text_.data() + at, '\n', text_.size() - at));
      size_t next = end ? static_cast<size_t>(end - text_.data()) + 1 : text_.size();
      std::string_view line(text_.data() + at, next - at);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
      if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        if (open >= 0) sections_[open].end = at;
        open = -1;
        for (int s = 0; s < kSections; ++s) {
          if (sections_[s].begin == std::string::npos &&
              EqualIgnoringCase(line.substr(1, line.size() - 2), kSectionNames[s])) {
            sections_[s].begin = next;
            open = s;
          }
        }
      }
      at = next;
    }
    if (open >= 0) sections_[open].end = text_.size();
  }

  std::string Read(Section section, std::string_view key, std::string_view fallback) const {
    size_t begin, end;
    if (!FindKey(section, key, begin, end)) return std::string(fallback);
    return text_.substr(begin, end - begin);
  }

  void Write(Section section, std::string_view key, std::string_view value) {
    size_t begin, end;
    if (FindKey(section, key, begin, end)) {
      Edit(begin, end, std::string(value));
    } else if (sections_[section].begin != std::string::npos) {
      size_t at = sections_[section].end;
      std::string added;
      added.append(key).append("=").append(value).append("\n");
      Edit(at, at, added);
    } else {
      size_t at = text_.size();
      std::string added;
      if (at > 0 && text_.back() != '\n') added.push_back('\n');
      added.append("[").append(kSectionNames[section]).append("]\n");
      size_t body = at + added.size();
      added.append(key).append("=").append(value).append("\n");
      // A section that ended at the end of the text ends where this one begins.
      Edit(at, at, added, /*after=*/true);
      sections_[section] = {body, text_.size()};
    }
    Save();
  }

 private:
  // The value of `key` in `section`: [begin, end) of the text.
  bool FindKey(Section section, std::string_view key, size_t& begin, size_t& end) const {
    const Range& range = sections_[section];
    if (range.begin == std::string::npos) return false;
    for (size_t at = range.begin; at < range.end;) {
      const char* found =
          static_cast<const char*>(std::memchr(text_.data() + at, '\n', range.end - at));
      size_t line_end = found ? static_cast<size_t>(found - text_.data()) : range.end;
      std::string_view line(text_.data() + at, line_end - at);
      size_t equals = line.find('=');
      if (equals != std::string_view::npos && EqualIgnoringCase(line.substr(0, equals), key)) {
        begin = at + equals + 1;
        end = line_end;
        if (end > begin && text_[end - 1] == '\r') --end;
        return true;
      }
      at = line_end + 1;
    }
    return false;
  }

  // Replaces [begin, end) and moves the section offsets behind it; with
  // `after`, a section that ends at `begin` stays before the insertion.
  void Edit(size_t begin, size_t end, const std::string& insert, bool after = false) {
    text_.replace(begin, end - begin, insert);
    auto move = [&](size_t& offset) {
      if (offset != std::string::npos && offset >= end) {
        offset = offset - (end - begin) + insert.size();
      }
    };
    for (Range& range : sections_) {
      if (range.begin > begin) move(range.begin);
      if (!after || range.end != begin) move(range.end);
    }
  }

  void Save() const {
    std::string temporary = path_ + ".new";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::_Exit(1);
    for (size_t done = 0; done < text_.size();) {
      ssize_t count = write(fd, text_.data() + done, text_.size() - done);
      if (count <= 0) std::_Exit(1);
      done += static_cast<size_t>(count);
    }
    if (fsync(fd) != 0 || close(fd) != 0 || rename(temporary.c_str(), path_.c_str()) != 0) {
      std::_Exit(1);
    }
  }

  std::string path_;
  std::string text_;
  std::array<Range, kSections> sections_{};
};

std::string ShortDate(int days_from_today) {
  time_t now = time(nullptr);
  struct tm date;
  localtime_r(&now, &date);
  date.tm_mday += days_from_today;
  date.tm_hour = 12;
  mktime(&date);
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d/%02d", date.tm_mon + 1, date.tm_mday, date.tm_year % 100);
  return text;
}

void StartDetached(const std::string& program) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_adddup2(&actions, 0, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t child;
  posix_spawnp(&child, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
}

// The Loading window, which notes its first paint: a window that is mapped
// but never painted shows nothing (and on Wayland does not appear at all).
class LoadingWindow : public QWidget {
 public:
  bool painted = false;

 protected:
  void paintEvent(QPaintEvent*) override { painted = true; }
};

// Takes the posted quit request when the loop reaches it.
class QuitReceiver : public QObject {
 public:
  static inline const QEvent::Type kQuit = static_cast<QEvent::Type>(QEvent::registerEventType());
  bool taken = false;
  bool event(QEvent* event) override {
    if (event->type() != kQuit) return QObject::event(event);
    taken = true;
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);

  // The ordinary start: the next launch date is today (here: missing, which
  // reads as today), the first-run setup is done.
  Settings settings(SettingsPath());
  std::string today = ShortDate(0);
  std::string next_date = settings.Read(kNext, "Date", today);
  std::string first = settings.Read(kFirst, "First", "Yes");
  if (next_date != today || first == "Yes") return 1;
  int slot = std::atoi(settings.Read(kNext, "Program", "0").c_str());
  std::string program = settings.Read(kPrograms, std::to_string(slot), "");
  settings.Write(kNext, "Date", ShortDate(1));
  StartDetached(program);
  settings.Write(kToday, "program", program);
  int highest = std::atoi(settings.Read(kPrograms, "Total", "5").c_str());
  settings.Write(kNext, "Program", std::to_string(highest == slot ? 0 : slot + 1));

  LoadingWindow window;
  window.setWindowTitle("Loading");
  window.move(192, 107);
  window.resize(414, 61);
  window.show();
  QuitReceiver quit;
  QCoreApplication::postEvent(&quit, new QEvent(QuitReceiver::kQuit));
  // Each turn handles what is waiting, or waits for something and handles
  // it; the window's expose usually comes in the first turn, with the quit.
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  while (!quit.taken || !window.painted) {
    if (!dispatcher->processEvents(QEventLoop::AllEvents)) {
      dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
  }
  std::fflush(nullptr);
  std::_Exit(0);
}
