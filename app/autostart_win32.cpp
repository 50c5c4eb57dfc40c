// The start at login on Windows: the shortcut "Tolvane Loader.lnk" in the
// user's Startup folder, starting this executable in its own folder. Made,
// read and saved through the shell's own link object (IShellLinkW).

#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>

#include "app/autostart.h"
#include "base/wide_text_win32.h"

namespace {

constexpr const wchar_t* kShortcutName = L"\\Tolvane Loader.lnk";

// The longest path the wide functions take.
constexpr DWORD kLongestPath = 32768;

// The COM library, for as long as the place lives.
class ComLibrary {
 public:
  ComLibrary() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComLibrary() {
    if (initialized_) CoUninitialize();
  }
  ComLibrary(const ComLibrary&) = delete;
  ComLibrary& operator=(const ComLibrary&) = delete;

 private:
  bool initialized_;
};

// One reference to a COM object, released with its owner.
template <class Interface>
class ComReference {
 public:
  ComReference() = default;
  ~ComReference() {
    if (object_) object_->Release();
  }
  ComReference(const ComReference&) = delete;
  ComReference& operator=(const ComReference&) = delete;
  Interface* operator->() const { return object_; }
  void** Out() { return reinterpret_cast<void**>(&object_); }

 private:
  Interface* object_ = nullptr;
};

// Paths are shown in UTF-8, as every text the program shows.
std::string Narrow(const std::wstring& text) { return Utf8FromWide(text); }

// The system's words for `code`, on one line: taken in UTF-16, so that they
// are whole in any language the system speaks, whatever the code page.
std::string SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring words = length ? std::wstring(buffer, length) : std::wstring();
  LocalFree(buffer);
  std::string message;
  for (char c : Narrow(words)) {
    if (c == '\r' || c == '\n') c = ' ';
    if (c != ' ' || (!message.empty() && message.back() != ' ')) message += c;
  }
  while (!message.empty() && (message.back() == '.' || message.back() == ' ')) {
    message.pop_back();
  }
  if (message.empty()) {
    char number[32];
    std::snprintf(number, sizeof number, "error 0x%08lX", static_cast<unsigned long>(code));
    message = number;
  }
  return message;
}

std::wstring ThisExecutableW() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring FolderOf(const std::wstring& path) {
  size_t end = path.find_last_of(L"\\/");
  return end == std::wstring::npos ? std::wstring() : path.substr(0, end);
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
  auto identity = [](const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    return known;
  };
  if (a.empty() || b.empty()) return false;
  BY_HANDLE_FILE_INFORMATION first, second;
  if (!identity(a, first) || !identity(b, second)) return lstrcmpiW(a.c_str(), b.c_str()) == 0;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

bool AnsiCanSpell(const std::wstring& path) { return WideFromAnsi(AnsiFromWide(path)) == path; }

// The path a shortcut names its target by. The link object keeps the
// target's path in the ANSI code page as well, and some readers (wine's
// link object among them) take it from there: where the code page cannot
// spell the path, the target's folder is named by its short path, where
// the volume gives one the code page can spell. The file's own name stays
// as it is where the code page can spell it, since the settings file's
// name is made from the name the launcher was started by.
std::wstring TargetPath(const std::wstring& path) {
  if (AnsiCanSpell(path)) return path;
  auto short_form = [](const std::wstring& long_path) {
    std::wstring short_path(long_path.size() + 1, L'\0');
    DWORD length = GetShortPathNameW(long_path.c_str(), short_path.data(),
                                     static_cast<DWORD>(short_path.size()));
    if (length == 0 || length >= short_path.size()) return std::wstring();
    short_path.resize(length);
    return short_path;
  };
  const size_t end = path.find_last_of(L"\\/");
  if (end != std::wstring::npos) {
    const std::wstring name = path.substr(end);
    const std::wstring folder = short_form(path.substr(0, end));
    if (!folder.empty() && AnsiCanSpell(folder + name)) return folder + name;
  }
  const std::wstring whole = short_form(path);
  return !whole.empty() && AnsiCanSpell(whole) ? whole : path;
}

// A target's path as the user knows it: the long form of a short path.
std::wstring LongPath(const std::wstring& path) {
  std::wstring long_path(kLongestPath, L'\0');
  DWORD length =
      GetLongPathNameW(path.c_str(), long_path.data(), static_cast<DWORD>(long_path.size()));
  if (length == 0 || length >= long_path.size()) return path;
  long_path.resize(length);
  return long_path;
}

class StartupFolderPlace : public AutostartPlace {
 public:
  std::string EntryPath() const override { return Narrow(ShortcutPath(KF_FLAG_DONT_VERIFY)); }
  std::string ThisExecutable() const override { return Narrow(ThisExecutableW()); }

  std::optional<FoundEntry> Read() const override {
    const std::wstring path = ShortcutPath(KF_FLAG_DONT_VERIFY);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
      throw AutostartError("cannot read " + Narrow(path) + ": " + SystemMessage(error));
    }
    FoundEntry found;
    ComReference<IShellLinkW> link;
    ComReference<IPersistFile> file;
    wchar_t target[MAX_PATH * 4] = L"";
    wchar_t arguments[MAX_PATH * 4] = L"";
    bool loaded = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IShellLinkW, link.Out())) &&
                  SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.Out())) &&
                  SUCCEEDED(file->Load(path.c_str(), STGM_READ)) &&
                  SUCCEEDED(link->GetPath(target, MAX_PATH * 4, nullptr, 0));
    if (!loaded) return found;  // a file of that name that starts nothing
    link->GetArguments(arguments, MAX_PATH * 4);
    found.program = Narrow(LongPath(target));
    found.starts_this = SameFile(target, ThisExecutableW());
    found.as_written = found.starts_this && arguments[0] == L'\0';
    return found;
  }

  void Write() override {
    const std::wstring path = ShortcutPath(KF_FLAG_CREATE);
    const std::wstring executable = ThisExecutableW();
    const std::wstring written = path + L".new";
    ComReference<IShellLinkW> link;
    ComReference<IPersistFile> file;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkW, link.Out());
    if (SUCCEEDED(result)) result = link->SetPath(TargetPath(executable).c_str());
    if (SUCCEEDED(result)) result = link->SetWorkingDirectory(FolderOf(executable).c_str());
    if (SUCCEEDED(result)) result = link->SetDescription(L"Tolvane Loader");
    if (SUCCEEDED(result)) result = link->QueryInterface(IID_IPersistFile, file.Out());
    if (SUCCEEDED(result)) result = file->Save(written.c_str(), FALSE);
    // The shortcut takes its place in one step, replacing an older one.
    if (SUCCEEDED(result) && !MoveFileExW(written.c_str(), path.c_str(),
                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      result = HRESULT_FROM_WIN32(GetLastError());
    }
    if (FAILED(result)) {
      DeleteFileW(written.c_str());
      throw AutostartError("cannot write " + Narrow(path) + ": " +
                           SystemMessage(static_cast<DWORD>(result)));
    }
  }

  void Remove() override {
    const std::wstring path = ShortcutPath(KF_FLAG_DONT_VERIFY);
    if (DeleteFileW(path.c_str())) return;
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
      throw AutostartError("cannot remove " + Narrow(path) + ": " + SystemMessage(error));
    }
  }

 private:
  static std::wstring ShortcutPath(DWORD flags) {
    wchar_t* folder = nullptr;
    HRESULT result = SHGetKnownFolderPath(FOLDERID_Startup, flags, nullptr, &folder);
    std::wstring path = SUCCEEDED(result) ? std::wstring(folder) + kShortcutName : std::wstring();
    CoTaskMemFree(folder);
    if (FAILED(result)) {
      throw AutostartError("the Startup folder cannot be found: " +
                           SystemMessage(static_cast<DWORD>(result)));
    }
    return path;
  }

  ComLibrary com_;
};

}  // namespace

std::unique_ptr<AutostartPlace> SystemAutostartPlace() {
  return std::make_unique<StartupFolderPlace>();
}
