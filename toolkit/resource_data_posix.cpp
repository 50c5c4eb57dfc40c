/*
 * Looks a resource up by walking the embedded table until a name matches exactly, the first match
 * winning; ResourceData turns the empty result into EResourceNotFound.
 */
#include "toolkit/embedded_resources.h"
#include "toolkit/errors.h"
#include "toolkit/resource_data.h"

std::optional<std::string_view> FindResourceData(const std::string& name) {
  for (const EmbeddedResource& resource : EmbeddedResources()) {
    if (resource.name == name) return resource.data;
  }
  return std::nullopt;
}

std::string_view ResourceData(const std::string& name) {
  auto data = FindResourceData(name);
  if (!data) throw EResourceNotFound("Resource " + name + " not found");
  return *data;
}
