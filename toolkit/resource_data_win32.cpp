// On Windows the layouts are RCDATA resources of the executable
// (resources/tolvane-loader.rc). The pictures are icon and bitmap resources,
// which the Win32 back end loads through LoadIconA and LoadImageA; they are
// not found here.

#include <windows.h>

#include "toolkit/resource_data.h"

std::optional<std::string_view> FindResourceData(const std::string& name) {
  HRSRC resource = FindResourceA(nullptr, name.c_str(), RT_RCDATA);
  if (resource == nullptr) return std::nullopt;
  // A loaded resource of the executable stays mapped until the process ends.
  HGLOBAL loaded = LoadResource(nullptr, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return std::nullopt;
  return std::string_view(static_cast<const char*>(bytes), SizeofResource(nullptr, resource));
}
