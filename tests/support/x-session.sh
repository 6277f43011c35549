#!/usr/bin/env bash
# Runs a command in a desktop session of its own, the same on every machine:
#   - an X server (Xvfb) on the display number it finds free itself
#     (-displayfd: no guessed numbers, no races with other sessions);
#   - a private D-Bus session bus, announced in DBUS_SESSION_BUS_ADDRESS as on
#     any desktop, so that no D-Bus client autolaunches a bus of its own
#     (dbus-x11 installed or not) and nothing reaches the host's buses;
#   - HOME, the XDG folders and XDG_RUNTIME_DIR in a new empty folder, and
#     the C.UTF-8 locale;
#   - web pages sent to a proxy on a loopback port where nothing listens, and
#     the web engine's sandbox off as root (it cannot run there).
# Everything started in the session ends when the command does, daemons that
# programs spawned included (they carry VENNALI_X_SESSION in their
# environment); the exit code is the command's.
#
#   x-session.sh [--a11y] [--screen WxHxD] [--keep-home] [--] COMMAND [ARGS...]
#     --a11y       the session bus can start the accessibility bus (at-spi2-core)
#                  and Qt's accessibility bridge is on, as under a screen reader
#     --screen     the screen's size and depth, default 1280x1024x24
#
# Without --a11y the bus starts no services at all: what a program's D-Bus
# calls find does not depend on which packages the host has installed.
set -euo pipefail
# The whole script is one block, read before it runs: a run is not thrown by
# the file changing under it (bash reads scripts as it goes).
{

usage() {
  echo "usage: x-session.sh [--a11y] [--screen WxHxD] [--] COMMAND [ARGS...]" >&2
  exit 2
}

a11y=0
screen=1280x1024x24
while [ $# -gt 0 ]; do
  case $1 in
    --a11y) a11y=1; shift ;;
    --screen) [ $# -ge 2 ] || usage; screen=$2; shift 2 ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || usage

need() {
  command -v "$1" >/dev/null 2>&1 || {
    echo "x-session: $1 not found (package $2; scripts/install-deps.sh installs it)" >&2
    exit 1
  }
}
need Xvfb xvfb
need dbus-daemon dbus-daemon
a11y_launcher=/usr/libexec/at-spi-bus-launcher
if [ $a11y -eq 1 ] && [ ! -x $a11y_launcher ]; then
  echo "x-session: $a11y_launcher not found (package at-spi2-core)" >&2
  exit 1
fi

session=$(mktemp -d "${TMPDIR:-/tmp}/vennali-session.XXXXXX")
xvfb_pid=
bus_pid=
# Processes started in the session that outlived the command: daemons a
# program spawned (speech-dispatcher, the accessibility bus ...) leave its
# process group, but keep the session's mark in their environment.
leftovers() {
  grep -lszxF "VENNALI_X_SESSION=$session" /proc/[0-9]*/environ | sed -n 's|^/proc/\([0-9]*\)/environ$|\1|p' \
    | grep -vx "$$" || true
}
finish() {
  local status=$?
  local pids
  pids=$(leftovers)
  # shellcheck disable=SC2086
  [ -z "$pids" ] || kill $pids 2>/dev/null || true
  # The bus first: the services it started see it go and end themselves.
  for pid in $bus_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $bus_pid $xvfb_pid; do
    wait "$pid" 2>/dev/null || true
  done
  pids=$(leftovers)
  # shellcheck disable=SC2086
  [ -z "$pids" ] || { sleep 1; kill -KILL $(leftovers) 2>/dev/null || true; }
  rm -rf "$session"
  exit $status
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# Waits up to 30 s for a line in the file while the process lives.
await_line() {
  local file=$1 pid=$2 what=$3 log=$4
  for _ in $(seq 300); do
    if [ -s "$file" ] && [ "$(tail -c1 "$file" | od -An -c | tr -d ' ')" = '\n' ]; then
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "x-session: $what ended before it was ready:" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "x-session: $what not ready after 30 s:" >&2
  cat "$log" >&2
  exit 1
}

# -noreset: the server would otherwise reset whenever its last client leaves,
# refusing connections meanwhile.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
  3>"$session/display" >"$session/xvfb.log" 2>&1 &
xvfb_pid=$!
await_line "$session/display" $xvfb_pid Xvfb "$session/xvfb.log"
display=":$(head -n1 "$session/display")"

mkdir -p "$session/services"
if [ $a11y -eq 1 ]; then
  cat >"$session/services/org.a11y.Bus.service" <<EOF
[D-BUS Service]
Name=org.a11y.Bus
Exec=$a11y_launcher
EOF
fi
cat >"$session/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:path=$session/bus</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$session/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF

home="$session/home"
runtime="$session/runtime"
mkdir -p "$home/.config" "$home/.cache" "$home/.local/share" "$home/.local/state"
mkdir -m 700 "$runtime"

# The session's environment, for the bus (and what it starts) and the command.
unset WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER XDG_SESSION_TYPE XDG_SESSION_ID \
      XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION AT_SPI_BUS_ADDRESS \
      QT_IM_MODULE GTK_MODULES QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON
export VENNALI_X_SESSION=$session
export DISPLAY=$display
export HOME=$home
export XDG_CONFIG_HOME=$home/.config
export XDG_CACHE_HOME=$home/.cache
export XDG_DATA_HOME=$home/.local/share
export XDG_STATE_HOME=$home/.local/state
export XDG_RUNTIME_DIR=$runtime
export QT_QPA_PLATFORM=xcb
# Window titles and poems are Chinese: a C locale would garble what tools
# like xdotool read, whatever the host's locale is.
for v in $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p'); do unset "$v"; done
unset LANGUAGE
export LANG=C.UTF-8
if [ $a11y -eq 1 ]; then
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
else
  export NO_AT_BRIDGE=1
fi
case " ${QTWEBENGINE_CHROMIUM_FLAGS:-} " in
  *" --proxy-server="*) ;;
  *) export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:+$QTWEBENGINE_CHROMIUM_FLAGS }--proxy-server=127.0.0.1:9" ;;
esac
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1

dbus-daemon --config-file="$session/bus.conf" --nofork --print-address=4 \
  4>"$session/bus.address" >"$session/bus.log" 2>&1 &
bus_pid=$!
await_line "$session/bus.address" $bus_pid dbus-daemon "$session/bus.log"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$session/bus.address")
export DBUS_SESSION_BUS_ADDRESS

# Not exec: the traps above end the server and the bus afterwards.
set +e
"$@"
exit
}
