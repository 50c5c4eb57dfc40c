// A stand-in for a launched program: appends one line to the file named
// after its own executable plus ".log", so a test can see each start.

#include <unistd.h>

#include <fstream>
#include <string>

int main(int argc, char**) {
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 1;
  std::ofstream log(std::string(self, static_cast<size_t>(length)) + ".log", std::ios::app);
  log << "started with " << argc - 1 << " arguments\n";
  return 0;
}
