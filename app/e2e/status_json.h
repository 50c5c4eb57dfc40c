#pragma once
// Reading the launcher's `--status --json` answer in the end-to-end tests,
// independently of the code that writes it.

#include <optional>
#include <string>
#include <vector>

/// The strings of the JSON array that follows `"key":{"launches":` in
/// `json`; nothing when the key is missing. Unescapes \\ and \", which is
/// all that the paths of the tests hold.
inline std::optional<std::vector<std::string>> Launches(const std::string& json,
                                                        const std::string& key) {
  std::string start = "\"" + key + "\":{\"launches\":[";
  size_t at = json.find(start);
  if (at == std::string::npos) return std::nullopt;
  std::vector<std::string> launches;
  for (at += start.size(); at < json.size() && json[at] != ']'; ++at) {
    if (json[at] != '"') continue;
    std::string text;
    for (++at; at < json.size() && json[at] != '"'; ++at) {
      if (json[at] == '\\') ++at;
      text += json[at];
    }
    launches.push_back(text);
  }
  return launches;
}
