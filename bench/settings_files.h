#pragma once
// Settings files for the benchmarks: the launcher's keys for an ordinary
// start (the first-run setup done, two programs, no next launch date yet, so
// that each of the start's three writes changes the file) at
// the beginning or the end of a file of a given size, the rest sections of
// keys the launcher never reads, in one of three shapes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class KeysAt { kFirst, kLast };

/// How the other sections are made: of twenty keys each, of one key each
/// (some 2 million in 100 MB), four huge ones that share the size, or
/// without keys (short section lines only, some 10 million in 100 MB).
enum class Shape { kTwentyKeys, kOneKey, kFourHuge, kNoKeys };

/// "sections of twenty keys" and the like, for the table.
std::string ShapeName(Shape shape);

/// About `size` bytes of INI text (never less than the launcher's keys),
/// lines ended by `line_end`; the program slots 0 and 1 hold `program`.
std::string SettingsText(uint64_t size, KeysAt keys_at, const std::string& program,
                         std::string_view line_end = "\n", Shape shape = Shape::kTwentyKeys);

/// Sizes written like "1K 10M 1G" (powers of 1024), separated by blanks or
/// commas. Throws std::invalid_argument on anything else.
std::vector<uint64_t> ParseSizes(std::string_view text);

/// "1 KB", "10 MB": a size as ParseSizes reads it, for the table.
std::string SizeName(uint64_t size);

/// Replaces the file at `path` with `text`.
void WriteFile(const std::string& path, const std::string& text);
