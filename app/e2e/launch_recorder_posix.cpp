// A stand-in for a launched program: appends one line to the file named
// after its own executable plus ".log", so a test can see each start, and
// one line to the file named after it plus ".record" that says how it was
// started: what its descriptors 0 to 2 are (the targets of
// /proc/self/fd/N, "closed" for none) and its arguments, each after a tab:
//   "fd0=/dev/null fd1=/dev/null fd2=/dev/null\targument one\targument two"
// Where a file named after it plus ".descriptors" is there already, it
// appends to that one line more on what it was handed: every descriptor
// open at its start, how 0 to 2 are open, and what a write to 1 and 2 and a
// read from 0 gave:
//   "open=0,1,2 modes=rw,rw,rw stdout=written stderr=written stdin=end"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

std::string LinkTarget(const std::string& link) {
  char target[4096];
  ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<size_t>(length)) : "closed";
}

// The descriptors open now, found without opening one.
std::string OpenDescriptors() {
  std::string open;
  long limit = sysconf(_SC_OPEN_MAX);
  for (int fd = 0; fd < (limit > 0 && limit < 65536 ? limit : 65536); ++fd) {
    if (fcntl(fd, F_GETFD) == -1) continue;
    if (!open.empty()) open += ',';
    open += std::to_string(fd);
  }
  return open;
}

std::string Mode(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags == -1) return "closed";
  switch (flags & O_ACCMODE) {
    case O_RDONLY:
      return "r";
    case O_WRONLY:
      return "w";
    default:
      return "rw";
  }
}

std::string Written(int fd) { return write(fd, "x", 1) == 1 ? "written" : "failed"; }

std::string Read(int fd) {
  char byte;
  ssize_t got = read(fd, &byte, 1);
  return got == 0 ? "end" : got > 0 ? "data" : "failed";
}

}  // namespace

int main(int argc, char** argv) {
  // Read before any file of its own is open.
  std::string record;
  for (int fd = 0; fd < 3; ++fd) {
    if (fd > 0) record += ' ';
    record += "fd" + std::to_string(fd) + "=" + LinkTarget("/proc/self/fd/" + std::to_string(fd));
  }
  for (int i = 1; i < argc; ++i) record += std::string("\t") + argv[i];
  const std::string descriptors = "open=" + OpenDescriptors() + " modes=" + Mode(0) + "," +
                                  Mode(1) + "," + Mode(2) + " stdout=" + Written(1) +
                                  " stderr=" + Written(2) + " stdin=" + Read(0) + "\n";

  const std::string self = LinkTarget("/proc/self/exe");
  if (self == "closed") return 1;
  std::ofstream(self + ".log", std::ios::app) << "started with " << argc - 1 << " arguments\n";
  std::ofstream(self + ".record", std::ios::app) << record << "\n";
  int asked = open((self + ".descriptors").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (asked != -1) {
    if (write(asked, descriptors.data(), descriptors.size()) < 0) return 1;
    close(asked);
  }
  return 0;
}
