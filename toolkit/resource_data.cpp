#include "toolkit/resource_data.h"

#include "toolkit/errors.h"

std::string_view ResourceData(const std::string& name) {
  auto data = FindResourceData(name);
  if (!data) throw EResourceNotFound("Resource " + name + " not found");
  return *data;
}
