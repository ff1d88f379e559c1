#!/usr/bin/env bash
# Runs a command on a private Xvfb display with the openbox window manager
# (full screen is only real under a window manager), then stops both.
#   with-display.sh [--size WxH] [--no-wm] -- command [args...]
set -uo pipefail

size=1024x768
wm=1
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --no-wm) wm=0; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--size WxH] [--no-wm] -- command [args...]" >&2; exit 2; }

# The display servers must not carry the sanitizer set-up meant for our binaries.
clean_env=(env -u LD_PRELOAD -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS)

fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/fd"
"${clean_env[@]}" Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo_dir/fd" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 30 number <"$fifo_dir/fd"
rm -rf "$fifo_dir"
if [ -z "${number:-}" ]; then
  echo "with-display: Xvfb did not start" >&2
  kill "$xvfb_pid" 2>/dev/null
  exit 1
fi
export DISPLAY=":$number"

wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ "$wm" = 1 ]; then
  "${clean_env[@]}" openbox >/dev/null 2>&1 &
  wm_pid=$!
  # Wait until the window manager has taken the screen.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi

"$@"
