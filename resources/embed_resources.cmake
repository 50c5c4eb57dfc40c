# Writes a C++ source that holds the given files as byte arrays, each named
# after its file without the extension (resources/BBOK.bmp -> "BBOK"), for
# resource_data_posix.cpp to look up.
#   cmake -DOUTPUT=<file.cpp> -DFILES=<a|b|c> -P embed_resources.cmake
string(REPLACE "|" ";" files "${FILES}")
set(arrays "")
set(table "")
set(index 0)
foreach(file IN LISTS files)
  get_filename_component(name "${file}" NAME_WE)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND arrays "alignas(8) const char kData${index}[] = {${bytes} 0};\n")
  string(APPEND table "    {\"${name}\", {kData${index}, ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated from the files of resources/ by resources/embed_resources.cmake.
#include \"toolkit/embedded_resources.h\"

namespace {
${arrays}}  // namespace

const std::vector<EmbeddedResource>& EmbeddedResources() {
  static const std::vector<EmbeddedResource> resources{
${table}  };
  return resources;
}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
