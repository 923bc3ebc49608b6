#!/usr/bin/env bash
# The Debian packages as a practice gets them: built by cpack, checked by lintian,
# desktop-file-validate and appstreamcli, installed with apt-get, the program started from its
# menu entry's Exec line on a demo database under Xvfb until its login window shows, then
# removed again, leaving the user's files. Needs root (or sudo without a password): it installs
# into /usr. Exit code 77 (skipped) where it may not, or where the packages are installed
# already: removing them would take away a practice's own installation.
# Usage: test_package.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
SUDO=
if [ "$(id -u)" -ne 0 ]; then
  if sudo -n true 2>/dev/null; then SUDO="sudo -n"; else
    echo "SKIP: installing packages needs root or sudo without a password"
    exit 77
  fi
fi
for package in vireon vireon-admin; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    echo "SKIP: $package is installed on this machine; this test would remove it"
    exit 77
  fi
done

# Another apt run (an unattended upgrade) may hold dpkg's lock for a while.
apt() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=120 "$@"; }

work=$(mktemp -d /tmp/vireon-package.XXXXXX)
pids=()
installed=0
finish() {
  local status=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  # Never left behind: an installed /usr/bin/vireon would stand in for the build's.
  if [ "$installed" = 1 ]; then
    apt remove vireon vireon-admin >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== cpack"
(cd "$build" && cpack -G DEB -B "$work/debs" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log"
  fail "cpack"
}
vireon_deb=$(ls "$work"/debs/vireon_*.deb)
admin_deb=$(ls "$work"/debs/vireon-admin_*.deb)
for deb in "$vireon_deb" "$admin_deb"; do
  echo "-- $(basename "$deb")"
  dpkg-deb --field "$deb" Package Version Section Depends Recommends
done

echo "== lintian"
# Errors fail the test; warnings and notes are printed for whoever reads the log.
lintian --fail-on error --display-info --tag-display-limit 0 "$vireon_deb" "$admin_deb" ||
  fail "lintian reports errors"

echo "== desktop entry and metainfo"
dpkg-deb -x "$vireon_deb" "$work/tree"
desktop=$work/tree/usr/share/applications/dz.vireon.Vireon.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$work/tree/usr/share/metainfo/dz.vireon.Vireon.metainfo.xml" ||
  fail "appstreamcli validate"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$work/tree/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
  fail "icon $icon is not in the hicolor theme"
for file in ExamenClinique.txt Vireon.ini; do
  [ -s "$work/tree/usr/share/vireon/$file" ] || fail "no default $file"
done

echo "== install"
installed=1
apt install --no-install-recommends "$vireon_deb" "$admin_deb" || fail "apt-get install"
[ "$(command -v vireon)" = /usr/bin/vireon ] || fail "vireon is not /usr/bin/vireon"
[ "$(command -v vireon-admin)" = /usr/bin/vireon-admin ] || fail "vireon-admin is not on the PATH"
if grep -qs '^path-exclude=/usr/share/man' /etc/dpkg/dpkg.cfg.d/*; then
  # A slimmed image where dpkg installs no manual page: the packaged one is read instead.
  echo "NOTE: dpkg leaves manual pages out on this machine; reading the packaged page"
  dpkg-deb -x "$admin_deb" "$work/admin-tree"
  manual=$(MANPAGER=cat MANWIDTH=80 LC_ALL=C.UTF-8 \
    man -l "$work/admin-tree/usr/share/man/man1/vireon-admin.1.gz" 2>/dev/null) ||
    fail "the packaged manual of vireon-admin"
else
  manual=$(MANPAGER=cat MANWIDTH=80 LC_ALL=C.UTF-8 man vireon-admin 2>/dev/null) ||
    fail "man vireon-admin"
fi
grep -q "^NOM" <<<"$manual" && grep -q "sauvegarde" <<<"$manual" ||
  fail "man vireon-admin is not the French manual"

echo "== the menu entry starts the login window"
home=$work/home
data=$home/.local/share/Vireon
mkdir -p "$data" "$home/.config/Vireon"
database=$data/vireon-demo.fdb
VIREON_ADMIN_PASSWORD=admin vireon-admin create "$database" >/dev/null
VIREON_SECRETARY_PASSWORD=secretaire VIREON_DOCTOR_PASSWORD=docteur \
  vireon-admin demo "$database" >/dev/null
printf '[General]\nconnexion=Locale\nChemin=%s\nMEMORISER=0\n' "$database" \
  >"$home/.config/Vireon/Vireon.conf"
# The user's own lexicon: it must outlive the package.
echo "Souffle systolique" >"$data/ExamenClinique.txt"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=:$(head -n1 "$work/display")

# The Exec line as a menu runs it: field codes dropped, the words split, the PATH searched,
# started from the home folder.
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ *%[fFuUick]//g')
read -ra command <<<"$exec_line"
(cd "$home" && exec env -u QT_QPA_PLATFORM HOME="$home" DISPLAY="$display" \
  XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  "${command[@]}") >"$work/vireon.log" 2>&1 &
pids+=($!)
vireon_pid=$!
if ! timeout 60 env DISPLAY="$display" xdotool search --sync --onlyvisible --name \
  '^Identification$' >/dev/null; then
  cat "$work/vireon.log"
  fail "no login window from '$exec_line'"
fi
# On the demo database it asks for nothing else: a database it cannot open would bring the
# connection dialog or an error box beside the login.
for _ in $(seq 1 30); do
  others=$(for window in $(DISPLAY="$display" xdotool search --onlyvisible --name '.'); do
    DISPLAY="$display" xdotool getwindowname "$window"
  done | grep -vx 'Identification' || true)
  [ -z "$others" ] || { cat "$work/vireon.log"; fail "beside the login window: $others"; }
  sleep 0.1
done
kill -0 "$vireon_pid" 2>/dev/null || fail "vireon ended"
[ "$(readlink "/proc/$vireon_pid/exe")" = /usr/bin/vireon ] ||
  fail "the menu entry ran $(readlink "/proc/$vireon_pid/exe"), not /usr/bin/vireon"
kill "$vireon_pid"
wait "$vireon_pid" 2>/dev/null || true

echo "== remove"
apt remove vireon vireon-admin || fail "apt-get remove"
installed=0
for gone in /usr/bin/vireon /usr/bin/vireon-admin /usr/share/vireon \
  /usr/share/applications/dz.vireon.Vireon.desktop; do
  [ ! -e "$gone" ] || fail "$gone is still there after apt-get remove"
done
[ -s "$database" ] || fail "the user's database went with the package"
[ "$(cat "$data/ExamenClinique.txt")" = "Souffle systolique" ] ||
  fail "the user's lexicon went with the package"
[ -s "$home/.config/Vireon/Vireon.conf" ] || fail "the user's settings went with the package"
echo "OK"
