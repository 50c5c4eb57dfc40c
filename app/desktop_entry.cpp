#include "app/desktop_entry.h"

#include <string_view>

namespace {

constexpr std::string_view kLauncherCommand = "Exec=tolvane-loader";

// The characters for which an Exec= argument must be quoted, and those
// that a backslash escapes inside the quotes. "[" and "]" are quoted as
// well, as the install scripts do: quoting is always allowed.
constexpr std::string_view kReserved = " \t\n\r\"'\\><~|&;$*?#()`[]";
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

bool Has(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

std::string QuotedArgument(const std::string& argument) {
  if (argument.find_first_of(kReserved) == std::string::npos) return argument;
  std::string quoted = "\"";
  for (char c : argument) {
    if (Has(kEscapedInQuotes, c)) quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

// The escapes of a desktop entry string value.
std::string EscapedString(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string UnescapedString(std::string_view value) {
  std::string text;
  for (size_t at = 0; at < value.size(); ++at) {
    if (value[at] != '\\' || at + 1 == value.size()) {
      text += value[at];
      continue;
    }
    char next = value[++at];
    switch (next) {
      case 's':
        text += ' ';
        break;
      case 'n':
        text += '\n';
        break;
      case 't':
        text += '\t';
        break;
      case 'r':
        text += '\r';
        break;
      case '\\':
        text += '\\';
        break;
      default:
        text += '\\', text += next;
    }
  }
  return text;
}

// The first argument of an Exec= command line, its quoting undone.
std::string FirstArgument(const std::string& command) {
  size_t at = command.find_first_not_of(" \t");
  if (at == std::string::npos) return {};
  std::string argument;
  if (command[at] != '"') {
    size_t end = command.find_first_of(" \t\n", at);
    return command.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  for (++at; at < command.size() && command[at] != '"'; ++at) {
    if (command[at] == '\\' && at + 1 < command.size() && Has(kEscapedInQuotes, command[at + 1])) {
      ++at;
    }
    argument += command[at];
  }
  return argument;
}

std::string WithoutFieldCodeEscapes(const std::string& argument) {
  std::string text;
  for (size_t at = 0; at < argument.size(); ++at) {
    text += argument[at];
    if (argument[at] == '%' && at + 1 < argument.size() && argument[at + 1] == '%') ++at;
  }
  return text;
}

std::string_view Trimmed(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

std::string ExecProgram(const std::string& program) {
  std::string doubled_percent;
  for (char c : QuotedArgument(program)) {
    doubled_percent += c;
    if (c == '%') doubled_percent += '%';
  }
  return EscapedString(doubled_percent);
}

std::string EntryStarting(const std::string& entry_template, const std::string& program) {
  const std::string exec = "Exec=" + ExecProgram(program);
  std::string entry;
  for (size_t at = 0; at < entry_template.size();) {
    size_t end = entry_template.find('\n', at);
    end = end == std::string::npos ? entry_template.size() : end + 1;
    std::string_view line(entry_template.data() + at, end - at);
    if (line.substr(0, kLauncherCommand.size()) == kLauncherCommand &&
        (line.size() == kLauncherCommand.size() || Has(" \n", line[kLauncherCommand.size()]))) {
      entry += exec;
      entry += line.substr(kLauncherCommand.size());
    } else {
      entry += line;
    }
    at = end;
  }
  return entry;
}

EntryFacts ReadEntryFacts(const std::string& entry) {
  EntryFacts facts;
  bool in_own_group = false;
  for (size_t at = 0; at < entry.size();) {
    size_t end = entry.find('\n', at);
    if (end == std::string::npos) end = entry.size();
    std::string_view line(entry.data() + at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '[') {
      in_own_group = line == "[Desktop Entry]";
      continue;
    }
    size_t equals = line.find('=');
    if (!in_own_group || line.empty() || line.front() == '#' || equals == std::string::npos) {
      continue;
    }
    std::string_view key = Trimmed(line.substr(0, equals));
    std::string_view value = Trimmed(line.substr(equals + 1));
    if (key == "Exec") {
      facts.program = WithoutFieldCodeEscapes(FirstArgument(UnescapedString(value)));
    } else if (key == "Hidden" && value == "true") {
      facts.switched_off = true;
    } else if (key == "X-GNOME-Autostart-enabled" && value == "false") {
      facts.switched_off = true;
    }
  }
  return facts;
}
