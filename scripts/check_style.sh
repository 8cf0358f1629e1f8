#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the sources before anything is built, and fails with the places:
# - every C++ file is formatted as .clang-format says (`--fix` formats them);
# - every source file names its licence in an SPDX line at its top;
# - no signal is connected to a lambda or function without a context object
#   (QT_NO_CONTEXTLESS_CONNECT refuses that only from Qt 6.7 on).
set -euo pipefail
cd "$(dirname "$0")/.."
formatter="${CLANG_FORMAT:-clang-format}"
mapfile -t cpp < <(git ls-files '*.cpp' '*.h' '*.c')
if [ "${1:-}" = --fix ]; then
  "$formatter" -i "${cpp[@]}"
  exit 0
fi
failed=0

bad=()
# One run over all files; only when it finds something, each file again to name it.
if ! "$formatter" --dry-run --Werror "${cpp[@]}" >/dev/null 2>&1; then
  for f in "${cpp[@]}"; do
    "$formatter" --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
  done
fi
if [ ${#bad[@]} -gt 0 ]; then
  echo "Not formatted as .clang-format says ($("$formatter" --version | head -1)):"
  for f in "${bad[@]}"; do
    echo "--- $f"
    "$formatter" "$f" | diff -u "$f" - | head -40 || true
  done
  echo "(scripts/check_style.sh --fix formats them)"
  failed=1
else
  echo "Formatting: ${#cpp[@]} files as .clang-format says ($("$formatter" --version | head -1))."
fi

missing=()
while IFS= read -r f; do
  head -n 2 "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || missing+=("$f")
done < <(git ls-files '*.cpp' '*.h' '*.c' '*CMakeLists.txt' '*.cmake' '*.sh' '*.py' '*.qss' '*.rc')
if [ ${#missing[@]} -gt 0 ]; then
  echo "No line 'SPDX-License-Identifier: GPL-3.0-or-later' at the top of:"
  printf '  %s\n' "${missing[@]}"
  failed=1
else
  echo "Licence: every source file has its SPDX line."
fi

python3 - "${cpp[@]}" <<'PY' || failed=1
import re, sys
# connect(sender, &Class::signal, [capture]…) or connect(sender, &Class::signal, std::…):
# three arguments, the third a callable, so nothing ends the connection when
# what the callable uses goes away.
call = re.compile(r"\bconnect\(\s*([^,;()]+(?:\([^()]*\))?)\s*,\s*(&[\w:]+)\s*,\s*(\[|std::)")
found = []
for path in sys.argv[1:]:
    text = open(path, encoding="utf-8").read()
    for m in call.finditer(text):
        line = text.count("\n", 0, m.start()) + 1
        found.append(f"  {path}:{line}: {' '.join(m.group(0).split())}")
if found:
    print("Connected without a context object (pass the object the callable works on):")
    print("\n".join(found))
    sys.exit(1)
print("Connections: every callable has a context object.")
PY
exit $failed
