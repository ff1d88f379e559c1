#!/usr/bin/env bash
# Runs a command on a private Xvfb display with a window manager, openbox unless
# --wm names another (full screen is only real under a window manager), then
# stops both.
#   with-display.sh [--size WxH] [--wm openbox|fluxbox|icewm|i3|jwm|awesome|twm | --no-wm] -- command [args...]
set -uo pipefail

usage="usage: $0 [--size WxH] [--wm NAME | --no-wm] -- command [args...]"
size=1024x768
wm=openbox
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --wm) wm=$2; shift 2 ;;
    --no-wm) wm=""; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }
case "$wm" in
  ""|openbox|fluxbox|icewm|i3|jwm|awesome|twm) ;;
  *) echo "with-display: unknown window manager '$wm'" >&2; echo "$usage" >&2; exit 2 ;;
esac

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
# What runs here writes the desktop's shared thumbnails into a cache of its
# own, never the user's.
cache_home=$(mktemp -d)
export XDG_CACHE_HOME="$cache_home"

wm_pid=""
wm_home=""
# A manager that does not end on SIGTERM (fluxbox can hang in its handler) is
# killed after a second.
stop_wm() {
  kill "$wm_pid" 2>/dev/null || return
  (sleep 1; kill -KILL "$wm_pid" 2>/dev/null) &
  local killer=$!
  wait "$wm_pid" 2>/dev/null
  kill "$killer" 2>/dev/null
}
cleanup() {
  [ -n "$wm_pid" ] && stop_wm
  kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "$wm_home" ] && rm -rf "$wm_home"
  rm -rf "$cache_home"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Openbox runs as it always has. Any other manager gets a home (and run-time
# folder) of its own, so that no one's own configuration decides how it behaves
# and nothing it leaves outlives it; i3 gets a bare
# configuration, since without one it opens a first-run wizard, and fluxbox
# sets no wallpaper, since a failing setter opens a message that takes the focus.
start_wm() {
  if [ "$wm" = openbox ]; then
    "${clean_env[@]}" openbox >/dev/null 2>&1 &
    return
  fi
  wm_home=$(mktemp -d)
  printf '# No bar, no wizard, nothing started.\nfont pango:monospace 8\n' >"$wm_home/i3.config"
  mkdir "$wm_home/.fluxbox" && echo 'background: none' >"$wm_home/.fluxbox/overlay"
  local command=("$wm")
  [ "$wm" = i3 ] && command=(i3 -c "$wm_home/i3.config")
  "${clean_env[@]}" HOME="$wm_home" XDG_CONFIG_HOME="$wm_home/.config" XDG_RUNTIME_DIR="$wm_home" \
    "${command[@]}" >/dev/null 2>&1 &
}

if [ -n "$wm" ]; then
  start_wm
  wm_pid=$!
  # Wait until the window manager has taken the screen; twm announces nothing,
  # so give it a second.
  if [ "$wm" = twm ]; then
    sleep 1
  else
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
  fi
fi

"$@"
