// The --status JSON read by a strict parser of its own (Python's json, with
// control characters in strings refused), for command texts that hold any
// byte: every answer parses, and each text comes back as it was, with each
// byte that belongs to no UTF-8 character as U+FFFD.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/status_report.h"
#include "settings/testing/temp_dir.h"

namespace {

// Reads one JSON object a line; prints, for each, the code points of its
// today_program and programs[0], or why the line is not strict JSON.
constexpr const char* kReader = R"(
import json, sys
for line in open(sys.argv[1], encoding="utf-8", errors="strict"):
    try:
        status = json.loads(line, strict=True)
        text = status["today_program"]
        assert status["programs"][0] == text and status["settings_file"] == text
        assert status["next_start"]["launches"] == ([text] if text else [])
        print(" ".join("%x" % ord(c) for c in text))
    except Exception as error:
        print("invalid: %r: %s" % (line, error))
)";

std::string CodePoints(const std::u32string& text) {
  std::string points;
  for (char32_t c : text) {
    if (!points.empty()) points += ' ';
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(c));
    points += hex;
  }
  return points;
}

struct JsonCase {
  std::string text;
  std::u32string parsed;
};

std::vector<JsonCase> Cases() {
  std::vector<JsonCase> cases;
  for (int byte = 0; byte < 256; ++byte) {
    std::string text = "a" + std::string(1, static_cast<char>(byte)) + "z";
    cases.push_back({text, {U'a', byte < 0x80 ? static_cast<char32_t>(byte) : U'\uFFFD', U'z'}});
  }
  cases.push_back({"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", U"\u00e9\u20ac\U0001F600"});
  cases.push_back({"\"\\/\x7f", U"\"\\/\x7f"});
  cases.push_back({"\xe2\x82", U"\uFFFD"});        // cut short
  cases.push_back({"\xc0\xaf", U"\uFFFD\uFFFD"});  // an overlong form
  cases.push_back({std::string("\0\x1f\n\r", 4), {0, 0x1f, 0x0a, 0x0d}});
  return cases;
}

TEST(StatusJsonStrict, EveryByteOfACommandGivesValidJsonThatReadsBackAsTheText) {
  TempDir dir;
  const std::vector<JsonCase> cases = Cases();
  std::string lines;
  DateFormatSettings format;
  for (const JsonCase& row : cases) {
    RotationStatus status;
    status.programs = {row.text};
    status.today_program = row.text;
    status.next_start.launches = {{row.text, ForecastLaunch::Source::kTodaysProgram, 0, {}}};
    const AutostartState login{LoginStart::kOn, row.text, row.text, ""};
    lines += StatusJson(status, row.text, format, login);
  }
  TempDir::WriteFile(dir.File("status.jsonl"), lines);
  TempDir::WriteFile(dir.File("reader.py"), kReader);

  std::string command = "python3 '" + dir.File("reader.py") + "' '" + dir.File("status.jsonl") +
                        "' > '" + dir.File("parsed.txt") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << TempDir::ReadFile(dir.File("parsed.txt"));
  std::string parsed = TempDir::ReadFile(dir.File("parsed.txt"));
  size_t at = 0;
  for (const JsonCase& row : cases) {
    size_t end = parsed.find('\n', at);
    ASSERT_NE(end, std::string::npos) << parsed;
    EXPECT_EQ(parsed.substr(at, end - at), CodePoints(row.parsed))
        << "the text " << testing::PrintToString(row.text);
    at = end + 1;
  }
}

}  // namespace
