#pragma once
// What a test finds on disk: the names in a folder, the bytes of a file.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

/// The names of the entries of `folder`, without the folder's path.
inline std::set<std::string> Entries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

/// A file's bytes, read in large blocks: in a build without optimisation a
/// byte-wise read of megabytes takes long. Empty when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) bytes.append(block, in.gcount());
  return bytes;
}
