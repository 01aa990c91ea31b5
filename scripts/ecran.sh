# Sourced by the test scripts: when no display is set, starts a virtual one
# (Xvfb) with a small window manager (JUCE aborts under a bare Xvfb) and stops
# both when the calling script exits.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  openbox_pid=""
  ecran=":$(( 90 + RANDOM % 400 ))"
  Xvfb "$ecran" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $openbox_pid $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY="$ecran"
  for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${ecran#:}" ] && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  openbox_pid=$!
fi
