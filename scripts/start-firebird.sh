#!/usr/bin/env bash
# Starts the Firebird server on 127.0.0.1:3050 when it is not running (there is no
# systemd on these machines), creates the database login VIREON and registers the
# alias bd_Vireon for the practice database that this server serves.
# Usage: start-firebird.sh [--vireon-password PW]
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

if ! port_open; then
  $SUDO su -s /bin/sh firebird -c '/usr/sbin/fbguard -daemon -forever'
  for _ in $(seq 1 50); do port_open && break; sleep 0.2; done
  port_open || { echo "Le serveur Firebird ne répond pas sur 127.0.0.1:3050" >&2; exit 1; }
fi

# shellcheck disable=SC1091
# Passed through the environment, never on a command line that ps would show.
ISC_USER=SYSDBA
ISC_PASSWORD=$($SUDO sh -c ". $conf_dir/SYSDBA.password && printf %s \"\$ISC_PASSWORD\"")
export ISC_USER ISC_PASSWORD

# The login every workstation uses; its password is a setting of the application.
# gsec goes through the services manager: the security database refuses remote SQL.
if gsec -display VIREON 2>/dev/null | grep -q '^VIREON'; then
  gsec -modify VIREON -pw "$vireon_password"
else
  gsec -add VIREON -pw "$vireon_password"
fi

# VIREON owns the practice databases it creates (vireon-admin, the tests), so it may
# create them. The grant needs a database connection: a throwaway one serves.
scratch=$data_dir/.grant-scratch.fdb
printf "create database '127.0.0.1:%s';\ngrant create database to user VIREON;\ncommit;\ndrop database;\n" "$scratch" |
  isql-fb -q >/dev/null

# Remote workstations name the practice database by its alias.
if ! grep -q '^bd_Vireon' "$conf_dir/databases.conf"; then
  echo "bd_Vireon = $practice_db" | $SUDO tee -a "$conf_dir/databases.conf" >/dev/null
fi
