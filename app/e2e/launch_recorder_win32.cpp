// Stands in for a program the launcher starts: appends one line to
// "launched.txt" beside itself, "<show command> <command line>", and ends.
// The show command is the one its starter asked for, or -1 for none.

#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string record(path, length);
  record.erase(record.find_last_of('\\') + 1);
  record += "launched.txt";

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;

  FILE* out = std::fopen(record.c_str(), "a");
  if (out == nullptr) return 1;
  std::fprintf(out, "%d %s\n", show, GetCommandLineA());
  std::fclose(out);
  return 0;
}
