#!/usr/bin/env bash
# The Debian package of the build under test: made with cpack from BUILD_DIR, its contents and control
# fields, lintian's errors, then an install into this machine with dpkg and a purge that leaves nothing
# behind. The install runs where systemd does not (CI, containers), so the package must say how to start
# the service by hand. Whatever fails, the package is purged on the way out.
#   package_test.sh BUILD_DIR
set -uo pipefail
build="$1"
unit=/lib/systemd/system/zarvodesk.service
agent_unit=/etc/systemd/system/zarvodesk.service
enabled_link=/etc/systemd/system/multi-user.target.wants/zarvodesk.service

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
stop() { echo "FAIL: $*" >&2; exit 1; }
known() { dpkg-query -W zarvodesk >/dev/null 2>&1; }
installed() { dpkg-query -W -f='${Status}' zarvodesk 2>/dev/null | grep -q ' installed$'; }

# This test installs into the real system: never over someone's agent, and never where the service
# would really start.
[ "$(id -u)" -eq 0 ] || stop "installing the package needs root"
[ ! -d /run/systemd/system ] || stop "systemd runs here and would start the service; run this test in CI or a container"
! known || stop "a zarvodesk package is already known to dpkg; purge it first"
[ ! -e "$agent_unit" ] || stop "$agent_unit exists (an agent registered by hand); remove it first"

work="$(mktemp -d)"
planted_agent_unit=false
cleanup() {
  known && dpkg --purge zarvodesk >/dev/null 2>&1
  $planted_agent_unit && rm -f "$agent_unit"
  rm -rf "$work"
}
trap cleanup EXIT

started=$SECONDS
# gzip, not the package's xz: xz takes over a minute on a sanitizer build's executables, and the
# compression is not what this test is about.
cpack --config "$build/CPackConfig.cmake" -B "$work/out" -G DEB -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
  >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; stop "cpack failed"; }
deb="$(find "$work/out" -maxdepth 1 -name 'zarvodesk_*.deb' -print -quit)"
[ -n "$deb" ] || stop "cpack made no zarvodesk .deb"
echo "packaged in $((SECONDS - started)) s: $(basename "$deb")"

contents="$(dpkg-deb -c "$deb")"
for path in ./usr/bin/zarvodesk ./usr/bin/zarvodeskctl ".$unit" ./usr/share/doc/zarvodesk/copyright \
    ./usr/share/doc/zarvodesk/changelog.Debian.gz; do
  grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done

# Depends: the libraries dpkg-shlibdeps found (with their versions) and the plugins listed by hand.
depends="$(dpkg-deb -f "$deb" Depends)"
for dependency in 'libc6 (>= ' 'libqt6core6 (>= ' 'libgstreamer1.0-0 (>= ' gstreamer1.0-plugins-bad qml6-module-qtquick; do
  grep -qF "$dependency" <<<"$depends" || fail "Depends lacks \"$dependency\": $depends"
done

unit_text="$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ".$unit")"
for line in 'ExecStart=/usr/bin/zarvodesk --wsPort=47531' KillMode=mixed TimeoutStopSec=10 Restart=on-failure \
    Environment=HOME=/root; do
  grep -qx "$line" <<<"$unit_text" || fail "the packaged unit lacks \"$line\""
done

lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1
if grep -q '^E: ' "$work/lintian.log"; then
  fail "lintian reports errors:"
  grep '^E: ' "$work/lintian.log" >&2
fi

if dpkg -i "$deb" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  installed || fail "dpkg -i succeeded but the package is not installed"
  for said in 'systemd is not running here' 'ZARVODESK_SERVICE_MANAGER=1' 'zarvodeskctl account show'; do
    grep -qF "$said" "$work/install.log" || fail "the install did not say \"$said\""
  done
  [ "$(readlink "$enabled_link")" = "$unit" ] || fail "the install did not enable the service ($enabled_link)"
  /usr/bin/zarvodeskctl --help >"$work/help.log" 2>&1 || { cat "$work/help.log"; fail "the installed zarvodeskctl does not run"; }
else
  cat "$work/install.log"
  fail "dpkg -i failed"
fi

# The unit the agent writes when registered by hand goes with the package.
printf '[Service]\nExecStart=/usr/bin/zarvodesk\n' >"$agent_unit" && planted_agent_unit=true
dpkg --purge zarvodesk >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "dpkg --purge failed"; }
! known || fail "dpkg still knows zarvodesk after the purge"
for path in /usr/bin/zarvodesk /usr/bin/zarvodeskctl "$unit" "$agent_unit" "$enabled_link" /usr/share/doc/zarvodesk; do
  [ ! -e "$path" ] && [ ! -L "$path" ] || fail "$path is left after the purge"
done

echo "package test took $((SECONDS - started)) s"
[ "$failures" -eq 0 ]
