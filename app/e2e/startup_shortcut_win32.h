#pragma once
// The start at login's shortcut as the Windows end-to-end tests see it: the
// user's Startup folder as the shell names it, and shortcuts read and made
// through the shell's own link object, in UTF-16, so that a path in any
// script reads back as it is. The calling thread has COM initialized.

#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <optional>
#include <string>

/// The user's Startup folder, made where it is missing; empty where the
/// shell names none.
inline std::wstring StartupFolder() {
  wchar_t* folder = nullptr;
  std::wstring path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Startup, KF_FLAG_CREATE, nullptr, &folder))) {
    path = folder;
  }
  CoTaskMemFree(folder);
  return path;
}

struct ShortcutTarget {
  std::wstring path;
  std::wstring folder;  // the working folder
  std::wstring arguments;
};

/// What a shortcut file starts; nothing when it cannot be loaded.
inline std::optional<ShortcutTarget> ReadShortcut(const std::wstring& file) {
  constexpr int kLength = MAX_PATH * 4;
  IShellLinkW* link = nullptr;
  IPersistFile* persist = nullptr;
  std::optional<ShortcutTarget> target;
  wchar_t path[kLength] = L"", folder[kLength] = L"", arguments[kLength] = L"";
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
      SUCCEEDED(persist->Load(file.c_str(), STGM_READ)) &&
      SUCCEEDED(link->GetPath(path, kLength, nullptr, 0)) &&
      SUCCEEDED(link->GetWorkingDirectory(folder, kLength)) &&
      SUCCEEDED(link->GetArguments(arguments, kLength))) {
    target = ShortcutTarget{path, folder, arguments};
  }
  if (persist) persist->Release();
  if (link) link->Release();
  return target;
}

/// A shortcut to `program`, made as a user's drag into the folder makes it
/// (or, with `arguments`, as a user may have edited it).
inline bool MakeShortcut(const std::wstring& file, const std::wstring& program,
                         const std::wstring& arguments = L"") {
  IShellLinkW* link = nullptr;
  IPersistFile* persist = nullptr;
  bool made =
      SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->SetPath(program.c_str())) &&
      (arguments.empty() || SUCCEEDED(link->SetArguments(arguments.c_str()))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
      SUCCEEDED(persist->Save(file.c_str(), TRUE));
  if (persist) persist->Release();
  if (link) link->Release();
  return made;
}

/// The long form of `path`; `path` itself where the file is not there.
inline std::wstring LongPathOf(const std::wstring& path) {
  wchar_t buffer[MAX_PATH * 4];
  DWORD length = GetLongPathNameW(path.c_str(), buffer, MAX_PATH * 4);
  return length > 0 && length < MAX_PATH * 4 ? std::wstring(buffer, length) : path;
}

/// Whether two paths name the same file by their letters, case aside.
inline bool SamePathText(const std::wstring& a, const std::wstring& b) {
  return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}
