// The start at login on Linux: the user's XDG autostart entry
// tolvane-loader.desktop, made from the same desktop entry that the install
// writes (resources/tolvane-loader.desktop, embedded), starting this
// executable by its full path.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "app/autostart.h"
#include "app/desktop_entry.h"
#include "base/executable_path.h"
#include "settings/replacement_file_posix.h"
#include "settings/text_encoding.h"
#include "settings/unique_fd_posix.h"
#include "toolkit/resource_data.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kEntryName = "tolvane-loader.desktop";

std::string SystemError(int error) { return std::strerror(error); }

// $XDG_CONFIG_HOME, where it holds an absolute path, else ~/.config.
std::string ConfigHome() {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  // A relative value is passed over as if unset, and HOME is tried next.
  if (config_home && config_home[0] == '/') return config_home;
  const char* home = std::getenv("HOME");
  // HOME=/home/me gives /home/me/.config; Folder() adds /autostart to it.
  if (home && home[0] == '/') return std::string(home) + "/.config";
  throw AutostartError("neither XDG_CONFIG_HOME nor HOME names a folder");
}

// The file that `program` of an Exec= line names: a path as it is, a bare
// name as the search of PATH finds it; empty where it names none.
std::string ProgramFile(const std::string& program) {
  // Anything with a slash is returned without a check that it exists; SameFile deals with a
  // missing file.
  if (program.empty() || program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty element of PATH stands for the current folder: with PATH=/a::/b the name x is tried
    // as /a/x, ./x and /b/x, and the first one that may be executed wins.
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  if (a.empty() || b.empty()) return false;
  // Where either file cannot be examined, equal text still counts as the same file.
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return a == b;
  // stat follows symbolic links, so a link to this executable, or a second hard link to it, counts
  // as this executable although the paths differ.
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool WriteAll(int fd, const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    ssize_t written = ::write(fd, bytes.data() + at, bytes.size() - at);
    // A signal interrupted the call before anything was written, so the same bytes are tried
    // again.
    if (written < 0 && errno == EINTR) continue;
    // Zero is treated as a failure too, since at would not advance and the loop could go on for
    // ever.
    if (written <= 0) return false;
    // write may take fewer bytes than asked; the next turn goes on from there.
    at += static_cast<size_t>(written);
  }
  return true;
}

// The whole file at `path`; false, with errno set, where it cannot be read.
bool ReadAll(const std::string& path, std::string& text) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return false;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    // Appends, so the caller must pass an empty string to get the file's text alone.
    text.append(buffer, static_cast<size_t>(got));
  }
}

// Holds no state: the folder and the executable's path are worked out again at each call, so a
// change in the environment takes effect at once.
class XdgAutostartPlace : public AutostartPlace {
 public:
  std::string EntryPath() const override { return Folder() + "/" + kEntryName; }
  std::string ThisExecutable() const override { return ExecutablePath(); }

  std::optional<FoundEntry> Read() const override {
    const std::string path = EntryPath();
    std::string text;
    if (!ReadAll(path, text)) {
      // Only a missing file or folder means no entry. Any other error, such as a refused
      // permission, must throw, or TurnOn would take the place as free and write over an entry it
      // could not read.
      if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
      throw AutostartError("cannot read " + path + ": " + SystemError(errno));
    }
    const EntryFacts facts = ReadEntryFacts(text);
    FoundEntry found;
    found.program = facts.program.value_or("");
    // An entry that names no program gives an empty text here, which SameFile never matches, so it
    // is treated as not the launcher's own.
    found.starts_this = SameFile(ProgramFile(found.program), ThisExecutable());
    found.switched_off = facts.switched_off;
    // The text is compared byte for byte, so a single edit makes this false. EntryText() can
    // throw, and the order of the test keeps it from being asked about another program's entry.
    found.as_written = found.starts_this && text == EntryText();
    return found;
  }

  void Write() override {
    // Made before anything on disk is touched: a path that no entry can hold throws here, with no
    // folder created.
    const std::string text = EntryText();
    const std::string folder = Folder();
    const std::string path = EntryPath();
    std::error_code error;
    // A folder that already exists is no error.
    fs::create_directories(folder, error);
    if (error) throw AutostartError("cannot make the folder " + folder + ": " + error.message());
    UniqueFd folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_fd.valid()) {
      throw AutostartError("cannot write " + path + ": " + SystemError(errno));
    }
    Disk disk;  // every step made, none observed
    std::optional<ReplacementFile> file =
        ReplacementFile::Create(disk, folder_fd.get(), kEntryName, 0644);
    // The order matters: the bytes are written and flushed before the name is replaced, and the
    // first failing step stops the rest, so an earlier failure leaves the old entry under its
    // name.
    if (!file || !WriteAll(file->fd(), text) || !file->Flush() || !file->ReplaceName()) {
      throw AutostartError("cannot write " + path + ": " + SystemError(errno));
    }
    ::fsync(folder_fd.get());  // the new name, committed
  }

  void Remove() override {
    const std::string path = EntryPath();
    // An entry that has gone since it was read counts as removed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      throw AutostartError("cannot remove " + path + ": " + SystemError(errno));
    }
    UniqueFd folder_fd(::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Commits the removal to disk. By now the entry is gone, so a folder that cannot be opened is
    // not reported.
    if (folder_fd.valid()) ::fsync(folder_fd.get());
  }

 private:
  static std::string Folder() { return ConfigHome() + "/autostart"; }

  // The install's desktop entry, starting this executable.
  std::string EntryText() const {
    const std::string program = ThisExecutable();
    if (program.empty()) throw AutostartError("the system does not tell this launcher's path");
    // A path that ValidUtf8 would alter is refused, since an entry with the altered path would
    // name a different file.
    if (ValidUtf8(program) != program) {
      throw AutostartError("this launcher's path " + program +
                           " is no UTF-8 text, which a desktop entry cannot hold");
    }
    return EntryStarting(std::string(ResourceData("tolvane-loader")), program);
  }
};

}  // namespace

std::unique_ptr<AutostartPlace> SystemAutostartPlace() {
  return std::make_unique<XdgAutostartPlace>();
}
