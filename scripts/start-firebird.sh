#!/usr/bin/env bash
# Starts the Firebird server on 127.0.0.1:3050 when it is not running, creates the database
# login VIREON and registers the alias bd_Vireon for the practice database that this server
# serves. Idempotent. Where systemd runs, the server's own unit is enabled, so that it starts
# again after a reboot; elsewhere fbguard is started, and this script is run after each boot.
# The VIREON password comes from VIREON_DB_PASSWORD (default qotsu). The option
# --vireon-password PW is kept for older scripts: every user of the machine sees it in ps.
# Usage: [VIREON_DB_PASSWORD=PW] start-firebird.sh [--vireon-password PW]
set -euo pipefail

vireon_password=${VIREON_DB_PASSWORD:-qotsu}
while [ $# -gt 0 ]; do
  case "$1" in
    --vireon-password) vireon_password=$2; shift 2 ;;
    *) echo "start-firebird.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

conf_dir=/etc/firebird/3.0
data_dir=/var/lib/firebird/3.0/data
practice_db=$data_dir/vireon.fdb

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo

port_open() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

with_systemd() { [ -d /run/systemd/system ] && systemctl cat firebird3.0.service >/dev/null 2>&1; }

# The unit starts the server at every boot, whoever started it this time.
if with_systemd; then
  $SUDO systemctl enable --quiet firebird3.0.service
fi
if ! port_open; then
  if with_systemd; then
    $SUDO systemctl start firebird3.0.service
  else
    $SUDO su -s /bin/sh firebird -c '/usr/sbin/fbguard -daemon -forever'
  fi
  for _ in $(seq 1 50); do port_open && break; sleep 0.2; done
  port_open || { echo "Le serveur Firebird ne répond pas sur 127.0.0.1:3050" >&2; exit 1; }
fi

# shellcheck disable=SC1091
# Passed through the environment, never on a command line that ps would show.
ISC_USER=SYSDBA
ISC_PASSWORD=$($SUDO sh -c ". $conf_dir/SYSDBA.password && printf %s \"\$ISC_PASSWORD\"")
export ISC_USER ISC_PASSWORD

# The login every workstation uses; its password is a setting of the application. SQL on
# isql's standard input creates or changes it, and lets VIREON create the practice databases
# it owns (vireon-admin, the tests); user management needs a database connection, and a
# throwaway one serves. The password reaches no command line, and isql does not repeat a
# failing statement.
scratch=$data_dir/.vireon-scratch-$$.fdb
quoted_password=${vireon_password//\'/\'\'}
printf "create database '127.0.0.1:%s';\ncreate or alter user VIREON password '%s';\ngrant create database to user VIREON;\ncommit;\ndrop database;\n" \
  "$scratch" "$quoted_password" | isql-fb -q >/dev/null

# Remote workstations name the practice database by its alias.
if ! grep -q '^bd_Vireon' "$conf_dir/databases.conf"; then
  echo "bd_Vireon = $practice_db" | $SUDO tee -a "$conf_dir/databases.conf" >/dev/null
fi
