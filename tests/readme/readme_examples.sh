#!/usr/bin/env bash
# Runs the examples of README.md as a reader would, in the order they stand, in an empty
# folder: every command of every ```sh and ```console block, each of which must succeed. In a
# ```console block a command is a line starting with "$ " and the lines under it are what it
# prints on standard output, exactly. A command whose comment starts with "not run:" (needs the
# analyser, root, a display, installs something) is left out, and said so. Commands run in one
# shell, so that a simulator started with & serves the commands after it; at the end whatever
# was started in the background is ended.
#   readme_examples.sh README BUILD_FOLDER
set -u
readme=$(realpath "$1")
build=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/korvex-readme.XXXXXX")
examples=$work/.examples
mkdir "$examples"
cleanup() {
  local job
  for job in $(jobs -p); do kill "$job" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# One file per command (NNN.cmd) and, for a command of a console block, what it prints
# (NNN.out).
awk -v folder="$examples" '
  function finish() {
    if (command != "") {
      ++count
      name = sprintf("%s/%03d", folder, count)
      printf "%s\n", command > (name ".cmd"); close(name ".cmd")
      if (kind == "console") { printf "%s", shown > (name ".out"); close(name ".out") }
    }
    command = ""; shown = ""; continued = 0
  }
  /^ *```/ {
    if (kind != "") { finish(); kind = ""; next }
    fence = $0; sub(/^ *```/, "", fence); sub(/ .*/, "", fence)
    if (fence == "sh" || fence == "console") kind = fence
    next
  }
  kind == "" { next }
  continued { command = command "\n" $0; continued = /\\$/; next }
  kind == "sh" {
    if ($0 ~ /^[ \t]*(#|$)/) next
    finish(); command = $0; continued = /\\$/; next
  }
  kind == "console" {
    if ($0 ~ /^\$ /) { finish(); command = substr($0, 3); continued = /\\$/; next }
    if (command != "") shown = shown $0 "\n"
  }
  END { finish() }
' "$readme"

cd "$work" || exit 1
# As in the project's folder: build/bin/ holds the programs; "korvex-cli" alone is on PATH.
ln -s "$build" build
export PATH=$build/bin:$PATH
unset KORVEX_COM1 KORVEX_COM2 KORVEX_COM3 KORVEX_COM4

ran=0 compared=0 skipped=0 failed=0
for file in "$examples"/*.cmd; do
  command=$(cat "$file")
  if [[ $command =~ \#\ not\ run:\ *([^$'\n']*) ]]; then
    echo "not run (${BASH_REMATCH[1]}): ${command%%[[:space:]]#*}"
    skipped=$((skipped + 1))
    continue
  fi
  echo "\$ $command"
  eval "$command" </dev/null >"$examples/got" 2>"$examples/err"
  status=$?
  ran=$((ran + 1))
  if [[ $status -ne 0 ]]; then
    echo "FAIL: exit status $status; standard error:" >&2
    cat "$examples/err" >&2
    failed=$((failed + 1))
    continue
  fi
  shown=${file%.cmd}.out
  if [[ -f $shown ]]; then
    compared=$((compared + 1))
    if ! diff -u "$shown" "$examples/got" >&2; then
      echo "FAIL: it prints something else than the README shows (- README, + printed)" >&2
      failed=$((failed + 1))
    fi
  fi
done

echo "readme_examples: $ran commands run, $compared outputs compared, $skipped not run, $failed failed"
if ((ran == 0)); then
  echo "FAIL: no example found in $readme" >&2
  exit 1
fi
((failed == 0))
