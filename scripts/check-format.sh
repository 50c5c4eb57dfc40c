#!/usr/bin/env bash
# Fails when a tracked C++ file is not as clang-format writes it under the
# checked-in .clang-format, and names each such file.
#   scripts/check-format.sh           every tracked *.cpp and *.h
#   scripts/check-format.sh FILE...   only these
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$clang_format" >/dev/null; then
  echo "$clang_format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi

unformatted=()
for file in "${files[@]}"; do
  if ! "$clang_format" --dry-run --Werror "$file" >/dev/null 2>&1; then
    unformatted+=("$file")
  fi
done

if [ ${#unformatted[@]} -gt 0 ]; then
  echo "Not formatted ($("$clang_format" --version)):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "Format them with: $clang_format -i FILE..." >&2
  exit 1
fi
echo "${#files[@]} C++ files formatted."
