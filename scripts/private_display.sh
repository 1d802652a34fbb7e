# Sourced by scripts/test and scripts/run: starts a private Xvfb and exports DISPLAY for it. Xvfb
# picks a free display number itself (-displayfd, under its own lock file), so runs started side
# by side on one machine never share a display. The server ends with the calling script.
start_private_display() {
  private_display_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$private_display_file" \
    >/dev/null 2>&1 &
  private_display_pid=$!
  trap 'kill "$private_display_pid" 2>/dev/null || true; rm -f "$private_display_file"' EXIT
  # The number is written once the server takes connections; a loaded machine may need seconds.
  local _
  for _ in $(seq 400); do
    [ -s "$private_display_file" ] && break
    kill -0 "$private_display_pid" 2>/dev/null || break
    sleep 0.05
  done
  local number
  number="$(head -n 1 "$private_display_file")"
  [ -n "$number" ] || return 1
  export DISPLAY=":$number"
}
