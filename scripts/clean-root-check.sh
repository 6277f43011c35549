#!/usr/bin/env bash
# What a newcomer gets on a fresh Debian 13 or Debian 12 machine, tried in a
# clean root (debootstrap --variant=minbase trixie or bookworm) so the
# machine's own packages play no part. Root only; slow (a Debian root, every
# package, a whole build); not part of make test.
#
#   clean-root-check.sh [options] WORK_DIR
#     Mode "test" (the default): a root with only build-essential cmake git
#     ca-certificates nodejs npm, a git clone of the repository, then
#     `make test` inside it, as the README says.
#   clean-root-check.sh --deb vennali_VERSION_amd64.deb [options] WORK_DIR
#     Mode "package": a root without build tools; `apt-get install ./the.deb`,
#     then vennali is started under Xvfb from its desktop entry's folder; its
#     main window must appear with the whole list, its web module must load,
#     and the program must end with exit code 0 when the window is closed.
#
#   Options:
#     --suite NAME   the Debian release of the root: trixie (Debian 13) or
#                    bookworm (Debian 12); default: the machine's own release
#     --repo PATH    repository to clone (default: the one this script is in)
#     --ref REF      commit or branch to check out (default: that repository's HEAD)
#     --add-packages "P1 P2"  (test mode) install these Debian packages too before
#                    make test, to show its verdict does not hang on them (dbus-x11:
#                    the X11 D-Bus autolaunch helper many desktops ship)
#     --apt-cache DIR  keep the root's downloaded packages in DIR (one for each
#                    release) and start from those already there, to save
#                    downloading them again; apt still decides what to install.
#                    apt locks the folder: two runs of one release at once
#                    need a folder each
#     --check-tools DIR  (package mode) the build folder's tests/faults, holding the
#                    probe plugin that reports the list's rows and vennali-close-request
#                    (default: BUILD/tests/faults of the repository's build folder)
#     --keep         leave the root in WORK_DIR afterwards (it is unmounted either way)
#
# WORK_DIR holds the roots (WORK_DIR/root-SUITE-test, WORK_DIR/root-SUITE-package),
# a download cache for debootstrap, and a log of each step; a second run
# starts from new roots. The mirror is the one the machine's apt sources name
# for its Debian release, with the suite's name in place of the machine's;
# the machine's apt configuration, npm configuration and extra certificate
# authorities are copied in, so the root reaches what the machine reaches.
set -euo pipefail
# One block, read whole before it runs: the run is not thrown by the file
# changing under it.
{

usage() {
  sed -n '/^#   clean-root-check.sh/,/^# WORK_DIR/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

script_dir=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$script_dir/.." && pwd)
ref=HEAD
deb=
apt_cache=
suite=
add_packages=
keep=0
check_tools=
while [ $# -gt 0 ]; do
  case $1 in
    --repo) repo=$(cd "${2:?}" && pwd); shift 2 ;;
    --ref) ref=${2:?}; shift 2 ;;
    --deb) deb=$(readlink -f "${2:?}"); shift 2 ;;
    --apt-cache) mkdir -p "${2:?}"; apt_cache=$(cd "$2" && pwd); shift 2 ;;
    --suite) suite=${2:?}; shift 2 ;;
    --add-packages) add_packages=${2?}; shift 2 ;;
    --keep) keep=1; shift ;;
    --check-tools) check_tools=$(cd "${2:?}" && pwd); shift 2 ;;
    -h|--help) usage ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || usage
[ "$(id -u)" -eq 0 ] || { echo "clean-root-check: run as root (debootstrap, chroot, mount)" >&2; exit 1; }
for tool in debootstrap chroot mount; do
  command -v $tool >/dev/null \
    || { echo "clean-root-check: $tool not found (apt-get install debootstrap mount coreutils)" >&2; exit 1; }
done
mkdir -p "$1"
work=$(cd "$1" && pwd)
if [ -n "$deb" ]; then
  mode=package
  [ -f "$deb" ] || { echo "clean-root-check: no such package file: $deb" >&2; exit 1; }
else
  mode=test
fi
machine_suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
suite=${suite:-$machine_suite}
case $suite in
  bookworm|trixie) ;;
  *) echo "clean-root-check: --suite must be bookworm or trixie (the machine's release: ${machine_suite:-unknown})" >&2; exit 2 ;;
esac
root="$work/root-$suite-$mode"
check_tools=${check_tools:-$repo/build/tests/faults}
log_dir="$work/logs-$suite-$mode"

say() { echo "clean-root-check: $*"; }
elapsed() { local s=$(( $(date +%s) - $1 )); printf '%dm%02ds' $((s / 60)) $((s % 60)); }

# --- mounts and processes inside the root, undone on every exit ------------

# Processes whose root directory is inside the root (started by chroot).
root_pids() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}

release_root() {
  [ -d "$root" ] || return 0
  local pids
  pids=$(root_pids)
  if [ -n "$pids" ]; then
    # shellcheck disable=SC2086
    kill -TERM $pids 2>/dev/null || true
    sleep 2
    pids=$(root_pids)
    # shellcheck disable=SC2086
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
    sleep 1
  fi
  # Deepest first; the bind mounts are slaves, so nothing propagates back.
  local m
  for m in $(awk -v r="$root" '$5 == r || index($5, r "/") == 1 {print $5}' /proc/self/mountinfo | sort -r); do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
  done
  if awk -v r="$root" '$5 == r || index($5, r "/") == 1 {found=1} END {exit !found}' /proc/self/mountinfo; then
    echo "clean-root-check: could not unmount everything under $root" >&2
    return 1
  fi
}

remove_root() {
  release_root || return 1
  rm -rf --one-file-system "$root"
}

finish() {
  local status=$?
  trap - EXIT INT TERM
  [ -z "${step_pid:-}" ] || kill "$step_pid" 2>/dev/null || true
  if [ $keep -eq 1 ]; then
    release_root || status=1
    say "the root stays in $root (unmounted)"
  else
    remove_root || status=1
  fi
  [ $status -eq 0 ] && say "$mode: PASSED" || say "$mode: FAILED (logs in $log_dir)"
  exit $status
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_root() {
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --make-rslave "$root/sys"
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
}

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive "$@"
}

# Runs a command in the background and waits for it: bash runs the INT and
# TERM traps only between commands, but interrupts a wait for them, so an
# interrupted run unmounts at once (finish ends what runs in the root).
step_pid=
run_waiting() {
  "$@" &
  step_pid=$!
  wait $step_pid
}

# Runs a step, its output in a log; on failure shows the log's end.
step() {
  local name=$1
  shift
  local started
  started=$(date +%s)
  say "$name ..."
  if run_waiting "$@" >"$log_dir/$name.log" 2>&1; then
    say "$name done in $(elapsed "$started")"
  else
    local status=$?
    echo "clean-root-check: $name FAILED (exit $status) after $(elapsed "$started"); the end of $log_dir/$name.log:" >&2
    tail -n 60 "$log_dir/$name.log" >&2
    exit 1
  fi
}

# --- the root ---------------------------------------------------------------

# The machine's Debian mirrors for its own release, as "URI SUITE" lines with
# the suite's name in place of the release's (bookworm-security becomes
# trixie-security, and so on).
debian_sources() {
  apt-get indextargets --format '$(SITE) $(RELEASE) $(TARGET_OF)' 2>/dev/null \
    | awk -v from="$machine_suite" -v to="$suite" '$3 == "deb" && index($2, from) == 1 {
        rest = substr($2, length(from) + 1)
        if (rest == "" || rest == "-updates" || rest == "-security") print $1, to rest
      }' | sort -u
}

make_root() {
  local sources mirror
  sources=$(debian_sources)
  mirror=$(echo "$sources" | awk -v s="$suite" '$2 == s {print $1; exit}')
  if [ -z "$mirror" ]; then
    echo "clean-root-check: the machine's apt sources name no Debian mirror for ${machine_suite:-its release} (apt-get update first?)" >&2
    exit 1
  fi
  say "suite $suite, mirror $mirror"
  mkdir -p "$work/debootstrap-cache-$suite"
  step debootstrap debootstrap --variant=minbase --cache-dir="$work/debootstrap-cache-$suite" "$suite" "$root" "$mirror"

  # The package clients reach what the machine's reach: its mirrors, its apt
  # settings (proxies, ...), its npm settings and its extra certificate
  # authorities.
  echo "$sources" | awk '{print "deb", $1, $2, "main"}' >"$root/etc/apt/sources.list"
  # Only the machine's own apt settings: a file a package installed belongs to
  # that package, and the root's release brings its own version of it (one
  # copied from another release stops dpkg at a configuration-file question).
  local setting
  for setting in /etc/apt/apt.conf.d/*; do
    [ -f "$setting" ] || continue
    dpkg -S "$setting" >/dev/null 2>&1 && continue
    cp -a "$setting" "$root/etc/apt/apt.conf.d/"
  done
  if [ -d /usr/local/share/ca-certificates ]; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp -a /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
  fi
  for f in /etc/npmrc /usr/etc/npmrc; do
    [ -f "$f" ] && { mkdir -p "$root$(dirname "$f")"; cp "$f" "$root$f"; }
  done
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  if [ -n "$apt_cache" ]; then
    mkdir -p "$apt_cache/$suite"
    say "$(find "$apt_cache/$suite" -maxdepth 1 -name '*.deb' | wc -l) downloaded packages in $apt_cache/$suite"
    # The root downloads into the cache folder itself, and keeps what it
    # downloaded there: the machine's configuration may say to remove
    # downloaded packages after each installation.
    mkdir -p "$root/var/cache/apt/archives"
    mount --bind "$apt_cache/$suite" "$root/var/cache/apt/archives"
    echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$root/etc/apt/apt.conf.d/zz-clean-root-check-keep"
  fi
  mount_root
  step apt-update in_root apt-get update
}

# --- mode "test": git clone, then make test ---------------------------------

run_test_mode() {
  local commit
  commit=$(git -C "$repo" rev-parse --verify "$ref^{commit}")
  say "repository $repo at $commit ($ref)"
  make_root
  step base-packages in_root apt-get install -y --no-install-recommends \
    build-essential cmake git ca-certificates nodejs npm
  if [ -n "$add_packages" ]; then
    # shellcheck disable=SC2086
    step added-packages in_root apt-get install -y --no-install-recommends $add_packages
  fi
  step git-clone git clone --quiet --no-hardlinks "$repo" "$root/root/vennali"
  git -C "$root/root/vennali" checkout --quiet --detach "$commit"
  local started
  started=$(date +%s)
  say "make test (the output is in $log_dir/make-test.log) ..."
  if run_waiting in_root sh -c 'cd /root/vennali && make test' >"$log_dir/make-test.log" 2>&1; then
    say "make test passed in $(elapsed "$started")"
    grep -E "tests passed|tests failed" "$log_dir/make-test.log" | sed 's/^/clean-root-check:   /'
  else
    echo "clean-root-check: make test FAILED after $(elapsed "$started"); the end of $log_dir/make-test.log:" >&2
    tail -n 80 "$log_dir/make-test.log" >&2
    exit 1
  fi
}

# --- mode "package": apt-get install ./the.deb, start it --------------------

# The number of poems in the package's songci.idb, which the main window's
# list must show in full.
poems_in_package() {
  local unpacked database key count
  unpacked=$(mktemp -d)
  dpkg-deb -x "$deb" "$unpacked"
  database=$(find "$unpacked" -name songci.idb | head -n1)
  key=$(sed -n 's/.*kCollectionKey{"\([^"]*\)"}.*/\1/p' "$repo/collection/collection_file.h")
  if [ -z "$database" ] || [ -z "$key" ]; then
    rm -rf "$unpacked"
    echo "clean-root-check: no songci.idb in $deb, or no key in collection/collection_file.h" >&2
    return 1
  fi
  # SQLCipher 4 reads the file's format only when told it is version 3's;
  # SQLCipher 3 ignores the pragma it does not know.
  count=$(printf "PRAGMA key='%s';\nPRAGMA cipher_compatibility = 3;\nSELECT count(*) FROM shi;\n" "$key" \
    | sqlcipher "$database" | tail -n1)
  rm -rf "$unpacked"
  if ! [[ $count =~ ^[0-9]+$ ]] || [ "$count" -eq 0 ]; then
    echo "clean-root-check: cannot count the poems in the package's songci.idb" >&2
    return 1
  fi
  echo "$count"
}

run_package_mode() {
  command -v sqlcipher >/dev/null \
    || { echo "clean-root-check: the package check needs sqlcipher here (scripts/install-deps.sh)" >&2; exit 1; }
  local tool
  for tool in "$check_tools/probe/generic/libvennali_box_probe.so" "$check_tools/vennali-close-request"; do
    [ -f "$tool" ] || {
      echo "clean-root-check: no $tool: build the targets vennali_box_probe and vennali-close-request" \
           "(cmake --build build --target vennali_box_probe vennali-close-request), or give --check-tools" >&2
      exit 1
    }
  done
  local poems
  poems=$(poems_in_package)
  say "the package's collection holds $poems poems"
  make_root
  cp "$deb" "$root/root/"
  step install-package in_root apt-get install -y "/root/$(basename "$deb")"
  # Only what the check drives the program with; none of the build.
  step check-tools in_root apt-get install -y --no-install-recommends xvfb xdotool dbus-daemon
  for tool in cc c++ g++ cmake make; do
    if in_root sh -c "command -v $tool" >/dev/null; then
      echo "clean-root-check: the root has $tool: it is not a root without build tools" >&2
      exit 1
    fi
  done
  mkdir -p "$root/root/check"
  cp "$repo/tests/support/x-session.sh" "$check_tools/vennali-close-request" "$root/root/check/"
  cp -r "$check_tools/probe" "$root/root/check/probe"
  cat >"$root/root/check/start-from-desktop-entry.sh" <<'EOF'
#!/bin/sh
# Starts vennali as the desktop does, with the entry's Exec in the entry's
# Path; waits for the main window and for its list with all the poems (as the
# probe plugin inside the program reports it), asks the window to close as a
# window manager's close button does, and returns the program's exit code.
#   start-from-desktop-entry.sh POEMS
set -eu
poems=$1
entry=$(grep -l '^Exec=.*vennali' /usr/share/applications/*.desktop | head -n1)
[ -n "$entry" ] || { echo "no desktop entry in /usr/share/applications starts vennali" >&2; exit 1; }
command=$(sed -n 's/^Exec=//p' "$entry" | head -n1 | sed 's/ *%[fFuUick]//g')
folder=$(sed -n 's/^Path=//p' "$entry" | head -n1)
echo "desktop entry $entry: Exec=$command Path=$folder"
cd "${folder:-$HOME}"
QT_PLUGIN_PATH=/root/check/probe QT_QPA_GENERIC_PLUGINS=vennaliboxprobe $command >/tmp/vennali.log 2>&1 &
pid=$!
window=
rows=
for _ in $(seq 240); do
  [ -n "$window" ] || window=$(xdotool search --onlyvisible --name '^《Vennali全集》' 2>/dev/null | head -n1) || true
  rows=$(sed -n 's/^view-probe\tDBGridEh1\t//p' /tmp/vennali.log | tail -n1)
  [ -n "$window" ] && [ "$rows" = "$poems" ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.5
done
if [ -z "$window" ] || [ "$rows" != "$poems" ]; then
  echo "no main window with all $poems poems (window: ${window:-none}; rows: ${rows:-none}); the program said:" >&2
  cat /tmp/vennali.log >&2
  kill $pid 2>/dev/null || true
  exit 1
fi
echo "main window \"$(xdotool getwindowname "$window")\" lists $rows poems"
# After its first paint the program loads its web module from the package's
# private library folder: the installed layout must let it find it.
for _ in $(seq 120); do
  grep -q '/libvennali_web\.so$' /proc/$pid/maps 2>/dev/null && break
  sleep 0.25
done
if ! grep -q '/libvennali_web\.so$' /proc/$pid/maps 2>/dev/null; then
  echo "the program did not load its web module; it said:" >&2
  cat /tmp/vennali.log >&2
  kill $pid 2>/dev/null || true
  exit 1
fi
echo "web module loaded from $(grep -o '/[^ ]*/libvennali_web\.so$' /proc/$pid/maps | head -n1)"
# One close request, as a window manager's close button sends it.
status=
/root/check/vennali-close-request "$window"
for _ in $(seq 120); do
  if ! kill -0 $pid 2>/dev/null; then
    if wait $pid; then status=0; else status=$?; fi
    break
  fi
  sleep 0.25
done
[ -n "$status" ] || { echo "the program did not end when its window was closed" >&2; kill -9 $pid; exit 1; }
echo "the program ended with exit code $status"
exit "$status"
EOF
  chmod +x "$root/root/check/start-from-desktop-entry.sh"
  step start-program in_root /root/check/x-session.sh -- /root/check/start-from-desktop-entry.sh "$poems"
  sed 's/^/clean-root-check:   /' "$log_dir/start-program.log"
}

started=$(date +%s)
remove_root
rm -rf "$log_dir"
mkdir -p "$log_dir"
say "mode $mode in $root"
if [ $mode = test ]; then run_test_mode; else run_package_mode; fi
say "$mode finished in $(elapsed "$started")"
exit
}
