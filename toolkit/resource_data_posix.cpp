#include "toolkit/embedded_resources.h"
#include "toolkit/resource_data.h"

std::optional<std::string_view> FindResourceData(const std::string& name) {
  for (const EmbeddedResource& resource : EmbeddedResources()) {
    if (resource.name == name) return resource.data;
  }
  return std::nullopt;
}
