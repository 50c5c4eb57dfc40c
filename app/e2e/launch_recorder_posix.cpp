// A stand-in for a launched program: appends one line to the file named
// after its own executable plus ".log", so a test can see each start, and
// one line to the file named after it plus ".record" that says how it was
// started: what its descriptors 0 to 2 are (the targets of
// /proc/self/fd/N, "closed" for none) and its arguments, each after a tab:
//   "fd0=/dev/null fd1=/dev/null fd2=/dev/null\targument one\targument two"

#include <unistd.h>

#include <fstream>
#include <string>

namespace {

std::string LinkTarget(const std::string& link) {
  char target[4096];
  ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<size_t>(length)) : "closed";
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

  const std::string self = LinkTarget("/proc/self/exe");
  if (self == "closed") return 1;
  std::ofstream(self + ".log", std::ios::app) << "started with " << argc - 1 << " arguments\n";
  std::ofstream(self + ".record", std::ios::app) << record << "\n";
  return 0;
}
