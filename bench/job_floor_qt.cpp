// The job's floor on Linux: a minimal Qt program that does the launcher's
// whole job once, written the ordinary way. It reads the settings file
// whole, writes it back once atomically (a temporary file beside it, flushed
// to disk, renamed over it), starts the program detached with posix_spawn
// (a session of its own, standard streams on /dev/null, never waited for),
// shows one 414x61 window and ends.
//   job_floor_qt SETTINGS-FILE PROGRAM

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <string>

extern char** environ;

namespace {

std::string ReadWhole(const char* path) {
  std::string text;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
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

bool WriteAtomically(const std::string& path, const std::string& text) {
  std::string temporary = path + ".tmp";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t count = write(fd, text.data() + done, text.size() - done);
    if (count <= 0) break;
    done += static_cast<size_t>(count);
  }
  bool written = done == text.size() && fdatasync(fd) == 0;
  close(fd);
  return written && rename(temporary.c_str(), path.c_str()) == 0;
}

void StartDetached(const char* program) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_adddup2(&actions, 0, 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  char* argv[] = {const_cast<char*>(program), nullptr};
  pid_t child;
  posix_spawn(&child, program, &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: job_floor_qt SETTINGS-FILE PROGRAM\n");
    return 2;
  }
  WriteAtomically(argv[1], ReadWhole(argv[1]));
  StartDetached(argv[2]);

  QWidget window;
  window.setWindowTitle("Loading");
  window.move(192, 107);
  window.resize(414, 61);
  window.show();
  QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
  return application.exec();
}
