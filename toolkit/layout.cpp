/*
 * Turns layout text into a tree of objects and hands out their properties as typed values.
 * ParseLayout goes line by line and keeps the unclosed objects on a stack: a header pushes, a
 * property joins the top object, and an end moves the finished object into its parent or makes it
 * the root. Values stay text with a quoted or list flag, and LayoutReader applies a type when a
 * caller asks for one. Errors in both stages throw, so no half-built tree is returned.
 */
#include "toolkit/layout.h"

#include <algorithm>
#include <cctype>

#include "base/whole_number.h"
#include "toolkit/errors.h"

namespace {

[[noreturn]] void Fail(std::string_view resource, int line, const std::string& what) {
  throw ELayoutError(std::string(resource) + " line " + std::to_string(line) + ": " + what);
}

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The carriage return goes too, so text with CRLF line ends parses like text with LF.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

bool IsName(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsNameChar);
}

// A quoted value: the text between the quotes with \" and \\ resolved.
std::string Unquote(std::string_view value, std::string_view resource, int line) {
  std::string text;
  size_t i = 1;
  for (; i < value.size() && value[i] != '"'; ++i) {
    if (value[i] == '\\') {
      // Steps onto the escaped character, so an escaped quote does not end the loop. A backslash
      // as the last character fails here before value[i] is read.
      if (++i == value.size() || (value[i] != '"' && value[i] != '\\')) {
        Fail(resource, line, "unknown escape in text");
      }
    }
    text += value[i];
  }
  // The closing quote must be the last character. For "a" b the loop stops at i = 2, and 3 is not
  // the size 5; a missing closing quote leaves i at the size and fails as well.
  if (i + 1 != value.size()) Fail(resource, line, "text must be one quoted string");
  return text;
}

// Joins the items with bare commas, which List can split again because a name holds no comma: [a,
// b] becomes a,b. Empty brackets give an empty string. A comma after the last item is accepted,
// while an empty item between two commas fails.
std::string ReadList(std::string_view value, std::string_view resource, int line) {
  if (value.back() != ']') Fail(resource, line, "list must end with ]");
  std::string items;
  std::string_view rest = value.substr(1, value.size() - 2);
  while (!Trim(rest).empty()) {
    size_t comma = rest.find(',');
    std::string_view item = Trim(rest.substr(0, comma));
    if (!IsName(item)) Fail(resource, line, "list item must be a word");
    if (!items.empty()) items += ',';
    items += item;
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
  return items;
}

LayoutProperty ReadProperty(std::string_view text, std::string_view resource, int line) {
  // The first equals sign splits the line, so a quoted text may hold more of them.
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) Fail(resource, line, "expected Name = value");
  LayoutProperty property;
  property.name = std::string(Trim(text.substr(0, equals)));
  property.line = line;
  if (!IsName(property.name)) Fail(resource, line, "bad property name");
  std::string_view value = Trim(text.substr(equals + 1));
  if (value.empty()) Fail(resource, line, "missing value of " + property.name);
  if (value.front() == '"') {
    property.value = Unquote(value, resource, line);
    property.quoted = true;
  } else if (value.front() == '[') {
    property.value = ReadList(value, resource, line);
    property.list = true;
  } else if (IsName(value) || ParseWholeNumber(value)) {
    // Kept as written. -4 and $FF get here through ParseWholeNumber, since - and $ are no name
    // characters; Integer converts them on reading.
    property.value = std::string(value);
  } else {
    Fail(resource, line,
         "value of " + property.name + " must be a number, a word or a quoted text");
  }
  return property;
}

// "form Name: Class" or "control Name: Class".
LayoutObject ReadHeader(std::string_view keyword, std::string_view rest, std::string_view resource,
                        int line) {
  size_t colon = rest.find(':');
  LayoutObject object;
  object.keyword = std::string(keyword);
  object.line = line;
  // Without a colon both names stay empty and fail the check below. A second colon ends up in the
  // class name, where IsName rejects it.
  if (colon != std::string_view::npos) {
    object.name = std::string(Trim(rest.substr(0, colon)));
    object.class_name = std::string(Trim(rest.substr(colon + 1)));
  }
  if (!IsName(object.name) || !IsName(object.class_name)) {
    Fail(resource, line, "expected " + object.keyword + " Name: Class");
  }
  return object;
}

}  // namespace

// Gives a pointer into properties, which adding a property can invalidate, or null when the name
// is absent. Case counts.
const LayoutProperty* LayoutObject::Find(std::string_view property) const {
  for (const LayoutProperty& p : properties) {
    if (p.name == property) return &p;
  }
  return nullptr;
}

LayoutObject ParseLayout(std::string_view text, std::string_view resource) {
  std::vector<LayoutObject> open;  // the objects not yet closed, outermost first
  std::optional<LayoutObject> root;
  int line = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view raw = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line;
    // Skipped before the check on root, so blank lines and comments may follow the last end.
    if (raw.empty() || raw.front() == '#') continue;

    size_t blank = raw.find(' ');
    std::string_view word = raw.substr(0, blank);
    std::string_view rest = blank == std::string_view::npos ? "" : raw.substr(blank + 1);
    if (root) Fail(resource, line, "text after the end of the form");
    if (word == "form" || word == "control") {
      if ((word == "form") != open.empty()) {
        Fail(resource, line,
             open.empty() ? "a layout starts with a form" : "a form cannot be nested");
      }
      open.push_back(ReadHeader(word, rest, resource, line));
    } else if (raw == "end") {
      if (open.empty()) Fail(resource, line, "end without an object");
      LayoutObject done = std::move(open.back());
      open.pop_back();
      if (open.empty()) {
        root = std::move(done);
      } else {
        open.back().children.push_back(std::move(done));
      }
    } else {
      if (open.empty()) Fail(resource, line, "a layout starts with a form");
      LayoutProperty property = ReadProperty(raw, resource, line);
      if (open.back().Find(property.name)) Fail(resource, line, property.name + " given twice");
      open.back().properties.push_back(std::move(property));
    }
  }
  // Names the innermost open object and the line of its header, not the last line read.
  if (!open.empty()) Fail(resource, open.back().line, open.back().name + " has no end");
  if (!root) Fail(resource, line, "no form in the layout");
  return std::move(*root);
}

// Keeps a reference to the object, which must outlive the reader.
LayoutReader::LayoutReader(const LayoutObject& object, std::string_view resource)
    : object_(object), resource_(resource) {}

// A line of 0 stands for the line of the object's header. The :: is needed because this method
// hides the free function of the same name.
void LayoutReader::Fail(const std::string& what, int line) const {
  ::Fail(resource_, line ? line : object_.line, what);
}

std::string LayoutReader::Text(std::string_view property, const std::string& fallback) const {
  const LayoutProperty* p = object_.Find(property);
  if (!p) return fallback;
  if (!p->quoted) Fail(std::string(property) + " must be a quoted text", p->line);
  return p->value;
}

int LayoutReader::Integer(std::string_view property, int fallback) const {
  const LayoutProperty* p = object_.Find(property);
  if (!p) return fallback;
  // A quoted "12" is text and no number, so the flags are checked before the value is parsed.
  auto value = p->quoted || p->list ? std::nullopt : ParseWholeNumber(p->value);
  if (!value) Fail(std::string(property) + " must be a whole number", p->line);
  return *value;
}

bool LayoutReader::Boolean(std::string_view property, bool fallback) const {
  const LayoutProperty* p = object_.Find(property);
  if (!p) return fallback;
  if (!p->quoted && p->value == "True") return true;
  if (!p->quoted && p->value == "False") return false;
  Fail(std::string(property) + " must be True or False", p->line);
}

std::string LayoutReader::Word(std::string_view property, const std::string& fallback) const {
  const LayoutProperty* p = object_.Find(property);
  if (!p) return fallback;
  // Numbers such as -4 are stored unquoted too, so the name check is repeated here.
  if (p->quoted || p->list || !IsName(p->value)) {
    Fail(std::string(property) + " must be a word", p->line);
  }
  return p->value;
}

std::vector<std::string> LayoutReader::List(std::string_view property) const {
  const LayoutProperty* p = object_.Find(property);
  std::vector<std::string> items;
  if (!p) return items;
  if (!p->list) Fail(std::string(property) + " must be a list [a, b]", p->line);
  std::string_view rest = p->value;
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    items.emplace_back(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
  return items;
}

// Stops at the first unknown property in the order written; children are not looked at.
void LayoutReader::RequireOnly(const std::vector<std::string_view>& known) const {
  for (const LayoutProperty& p : object_.properties) {
    if (std::find(known.begin(), known.end(), p.name) == known.end()) {
      Fail(object_.class_name + " has no property " + p.name, p.line);
    }
  }
}
