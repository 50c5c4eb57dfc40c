#pragma once
// Window layouts: the stored description of a window and its controls, read
// when the window is made. The text format, one property per line:
//
//   # a comment; blank lines are ignored
//   form frmNewUser: TfrmNewUser        an object: keyword, name, ":", class
//     Caption = "New User"              text values are quoted; \" and \\ escape
//     Left = 223                        whole numbers, or words (True, bsToolWindow)
//     BorderIcons = [biSystemMenu, biMinimize]   a list of words
//     control Edit1: TEdit              a nested object ...
//       Text = "Program 1"
//     end                               ... closed by "end"
//   end
//
// Exactly one top-level object, "form"; objects nested in it are "control".
// Indentation is free. Property names are unique within an object.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LayoutProperty {
  std::string name;
  std::string value;  // quoted text unescaped; a word as written; a list as "a,b" without blanks
  bool quoted = false;
  bool list = false;
  int line = 0;
};

struct LayoutObject {
  std::string keyword;     // "form" or "control"
  std::string name;        // e.g. "frmNewUser", "Edit1"
  std::string class_name;  // e.g. "TfrmNewUser", "TEdit"
  int line = 0;
  std::vector<LayoutProperty> properties;  // in the order written
  std::vector<LayoutObject> children;      // in the order written

  const LayoutProperty* Find(std::string_view property) const;
};

/// Reads a layout text; `resource` names it in error messages. Throws
/// ELayoutError ("<resource> line <n>: <what>") on any syntax error.
LayoutObject ParseLayout(std::string_view text, std::string_view resource);

/// Typed reads of one object's properties. Each throws ELayoutError naming
/// the line when the property has the wrong form; a missing property gives
/// the fallback.
class LayoutReader {
 public:
  LayoutReader(const LayoutObject& object, std::string_view resource);

  const LayoutObject& Object() const { return object_; }

  std::string Text(std::string_view property, const std::string& fallback) const;
  int Integer(std::string_view property, int fallback) const;
  bool Boolean(std::string_view property, bool fallback) const;  // True / False
  std::string Word(std::string_view property, const std::string& fallback) const;
  std::vector<std::string> List(std::string_view property) const;
  /// Throws ELayoutError unless every property of the object is one of `known`.
  void RequireOnly(const std::vector<std::string_view>& known) const;
  /// An ELayoutError for this object, "<resource> line <n>: <what>".
  [[noreturn]] void Fail(const std::string& what, int line = 0) const;

 private:
  const LayoutObject& object_;
  std::string resource_;
};
