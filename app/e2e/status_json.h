#pragma once
// Reading the launcher's `--status --json` answer in the end-to-end tests,
// independently of the code that writes it.

#include <optional>
#include <string>
#include <vector>

/// The strings of the JSON array that follows `"key":{` and then
/// `"array":[` in `json`, a null as nothing; nothing when either key is
/// missing. Unescapes \\ and \", which is all that the texts of the tests
/// hold.
inline std::optional<std::vector<std::optional<std::string>>> StartArray(const std::string& json,
                                                                         const std::string& key,
                                                                         const std::string& array) {
  size_t at = json.find("\"" + key + "\":{");
  if (at == std::string::npos) return std::nullopt;
  const std::string start = "\"" + array + "\":[";
  at = json.find(start, at);
  if (at == std::string::npos) return std::nullopt;
  std::vector<std::optional<std::string>> items;
  for (at += start.size(); at < json.size() && json[at] != ']'; ++at) {
    if (json.compare(at, 4, "null") == 0) {
      items.push_back(std::nullopt);
      at += 3;
      continue;
    }
    if (json[at] != '"') continue;
    std::string text;
    for (++at; at < json.size() && json[at] != '"'; ++at) {
      if (json[at] == '\\') ++at;
      text += json[at];
    }
    items.push_back(text);
  }
  return items;
}

/// The commands of `"key":{"launches":[…]`.
inline std::optional<std::vector<std::string>> Launches(const std::string& json,
                                                        const std::string& key) {
  std::optional<std::vector<std::optional<std::string>>> items = StartArray(json, key, "launches");
  if (!items) return std::nullopt;
  std::vector<std::string> launches;
  for (const std::optional<std::string>& item : *items) launches.push_back(item.value_or("null"));
  return launches;
}
