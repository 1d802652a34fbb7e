#!/bin/sh
# Runs one command of the sanitizer build's tests (a test, or the listing of an executable's
# tests) with every sanitizer report written into a private folder: the reports of the command
# and of each process it starts, above all the script runner and the application, whose output
# a passing test never shows. A report fails the command, whatever its own status, and is
# printed; the one exception is a leak report whose leaks were all allocated inside the
# libraries of system_leaks.txt.
here=$(cd "$(dirname "$0")" && pwd)
reports=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-sanitizer-XXXXXX") || exit 1
trap 'rm -rf "$reports"' EXIT

# Reports go to files named after the executable; options the caller sets come before ours.
# Exit status 0 after a report keeps the command's own status for leaks that are let through;
# any other report fails the command here. Undefined behaviour traps (VantrelSanitize.cmake):
# handle_sigill turns the trap into a report.
# No fake stacks: JavaScriptCore's collector finds the script values that native frames hold by
# scanning the machine stack, and would free values that a fake frame holds.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:detect_stack_use_after_return=0:handle_sigill=1"
ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$reports/report:log_exe_name=1:exitcode=0"
export ASAN_OPTIONS

"$@"
status=$?

# True when the report is a leak report alone and each direct leak was allocated inside a library
# of system_leaks.txt (indirect leaks are held only by direct ones). The allocating frame is the
# first past the sanitizer, the C++ library and GLib's allocation functions.
only_system_leaks() {
  awk '
    FNR == NR {
      sub(/#.*/, "")
      sub(/[ \t]+$/, "")
      kind = $1
      sub(/^[a-z]+[ \t]+/, "")
      if (kind == "library") libraries[$0] = 1
      if (kind == "namespace") spaces[$0] = 1
      next
    }
    /ERROR: LeakSanitizer/ { leaks = 1; next }
    /ERROR: |WARNING: / { other = 1 }
    /^Direct leak of/ { open = 1; decided = 0; next }
    /^Indirect leak of/ { open = 0; next }
    open && /^ +#[0-9]+ / && !decided {
      if ($0 ~ /libsanitizer\/|libasan\.so|\/usr\/include\/c\+\+\/|libstdc\+\+\.so| in operator new/) next
      if ($0 ~ / in g_(try_)?(malloc|malloc0|realloc)(_n)? \(| in g_(strdup|strndup|memdup2?|slice_alloc0?|slice_copy) \(/) next
      decided = 1
      system_code = 0
      if (match($0, /\([^()]*\+0x[0-9a-f]+\)$/) || match($0, /\(<unknown module>\)$/)) {
        module = substr($0, RSTART + 1, RLENGTH - 2)
        sub(/\+0x[0-9a-f]+$/, "", module)
        sub(/.*\//, "", module)
        for (library in libraries) if (index(module, library) > 0) system_code = 1
      }
      if (match($0, / in [^ (]+/)) {
        name = substr($0, RSTART + 4, RLENGTH - 4)
        for (space in spaces) if (index(name, space) == 1) system_code = 1
      }
      if (!system_code) ours++
      next
    }
    /^$/ { open = 0 }
    END { exit !(leaks && !other && !ours) }
  ' "$here/system_leaks.txt" "$1"
}

failed=0
for report in "$reports"/report.*; do
  [ -e "$report" ] || continue
  only_system_leaks "$report" && continue
  failed=1
  printf '==== sanitizer report %s\n' "${report##*/report.}" >&2
  cat "$report" >&2
done
if [ "$failed" = 1 ]; then
  printf '==== the run above wrote sanitizer reports (exit status %s)\n' "$status" >&2
  exit 1
fi
exit "$status"
