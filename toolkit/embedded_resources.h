#pragma once
// The table of files that the Linux build embeds into the executable; the
// build generates its definition from resources/ (embed_resources.cmake).

#include <string_view>
#include <vector>

struct EmbeddedResource {
  std::string_view name;  // the file name without its extension
  std::string_view data;
};

const std::vector<EmbeddedResource>& EmbeddedResources();
