// Fuzz target: the layout reader (toolkit/layout.h).
//
// Input: a layout text, any bytes.
//
// Properties:
//  - a text either reads as a layout or fails with ELayoutError, whose
//    message is "<resource> line <n>: <what>" with n a line of the text
//    (0 only for a text without any line);
//  - a layout read has one "form" at its top, "control" objects below it,
//    names and classes that are names, and no property twice in an object;
//  - written out again in the layout format, a layout reads as the same
//    layout;
//  - the typed reads of every property either give a value or fail with
//    ELayoutError.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/property.h"
#include "toolkit/errors.h"
#include "toolkit/layout.h"

namespace {

constexpr std::string_view kResource = "FUZZ";

int LineCount(std::string_view text) {
  int lines = 0;
  for (std::size_t start = 0; start < text.size(); ++lines) {
    std::size_t end = text.find('\n', start);
    start = end == std::string_view::npos ? text.size() : end + 1;
  }
  return lines;
}

void CheckError(const ELayoutError& error, std::string_view text) {
  const std::string message = error.what();
  const std::string prefix = std::string(kResource) + " line ";
  Require(message.rfind(prefix, 0) == 0, "an error names the resource and a line");
  std::size_t digits_end = message.find(": ", prefix.size());
  Require(digits_end != std::string::npos && digits_end > prefix.size(), "a line number");
  int line = std::stoi(message.substr(prefix.size(), digits_end - prefix.size()));
  int lines = LineCount(text);
  Require(line <= lines && (line >= 1 || lines == 0), "the line is one of the text's");
}

bool IsName(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_' && c != '.') return false;
  }
  return true;
}

void CheckShape(const LayoutObject& object, bool top) {
  Require(object.keyword == (top ? "form" : "control"), "a form at the top, controls below");
  Require(IsName(object.name) && IsName(object.class_name), "names and classes are names");
  std::set<std::string> names;
  for (const LayoutProperty& property : object.properties) {
    Require(names.insert(property.name).second, "no property twice in an object");
  }
  for (const LayoutObject& child : object.children) CheckShape(child, false);
}

std::string Quoted(std::string_view value) {
  std::string text = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  return text + "\"";
}

void WriteOut(const LayoutObject& object, std::string& text) {
  text += object.keyword + " " + object.name + ": " + object.class_name + "\n";
  for (const LayoutProperty& property : object.properties) {
    // "Name=value" without blanks: a line whose first word is "form" or
    // "control" would open an object.
    text += "  " + property.name + "=";
    if (property.quoted)
      text += Quoted(property.value);
    else if (property.list)
      text += "[" + property.value + "]";
    else
      text += property.value;
    text += "\n";
  }
  for (const LayoutObject& child : object.children) WriteOut(child, text);
  text += "end\n";
}

bool Same(const LayoutObject& a, const LayoutObject& b) {
  if (a.keyword != b.keyword || a.name != b.name || a.class_name != b.class_name ||
      a.properties.size() != b.properties.size() || a.children.size() != b.children.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.properties.size(); ++i) {
    const LayoutProperty &p = a.properties[i], &q = b.properties[i];
    if (p.name != q.name || p.value != q.value || p.quoted != q.quoted || p.list != q.list) {
      return false;
    }
  }
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    if (!Same(a.children[i], b.children[i])) return false;
  }
  return true;
}

template <typename Read>
void TypedRead(Read read) {
  try {
    read();
  } catch (const ELayoutError&) {
  }
}

void CheckTypedReads(const LayoutObject& object) {
  LayoutReader reader(object, kResource);
  for (const LayoutProperty& property : object.properties) {
    TypedRead([&] { reader.Text(property.name, ""); });
    TypedRead([&] { reader.Integer(property.name, 0); });
    TypedRead([&] { reader.Boolean(property.name, false); });
    TypedRead([&] { reader.Word(property.name, ""); });
    TypedRead([&] { reader.List(property.name); });
  }
  TypedRead([&] { reader.RequireOnly({"Caption", "Left", "Top"}); });
  for (const LayoutObject& child : object.children) CheckTypedReads(child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  LayoutObject layout;
  try {
    layout = ParseLayout(text, kResource);
  } catch (const ELayoutError& error) {
    CheckError(error, text);
    return 0;
  }
  CheckShape(layout, true);
  std::string written;
  WriteOut(layout, written);
  try {
    Require(Same(ParseLayout(written, kResource), layout), "a layout written out reads the same");
  } catch (const ELayoutError&) {
    Require(false, "a layout written out reads again");
  }
  CheckTypedReads(layout);
  return 0;
}
