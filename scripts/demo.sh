#!/usr/bin/env bash
# Installs what is missing, builds, creates a demo practice database in the user's data folder
# when there is none (upgrades the one there), points this user's settings at it on the first run only, and starts
# Vireon. Passwords of the demo users: VIREON_DEMO_ADMIN_PASSWORD, VIREON_DEMO_SECRETARY_PASSWORD,
# VIREON_DEMO_DOCTOR_PASSWORD (defaults: admin, secretaire, docteur).
set -euo pipefail
cd "$(dirname "$0")/.."

admin_password=${VIREON_DEMO_ADMIN_PASSWORD:-admin}
secretary_password=${VIREON_DEMO_SECRETARY_PASSWORD:-secretaire}
doctor_password=${VIREON_DEMO_DOCTOR_PASSWORD:-docteur}

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

data_dir=${XDG_DATA_HOME:-$HOME/.local/share}/Vireon
database=$data_dir/vireon-demo.fdb
if [ ! -e "$database" ]; then
  mkdir -p "$data_dir"
  # A half-made database would be taken for a finished one at the next run.
  trap 'rm -f "$database"' EXIT
  # Passwords through the environment: a command line is anyone's to read in ps.
  VIREON_ADMIN_PASSWORD=$admin_password build/vireon-admin create "$database"
  VIREON_SECRETARY_PASSWORD=$secretary_password VIREON_DOCTOR_PASSWORD=$doctor_password \
    build/vireon-admin demo "$database"
  trap - EXIT
  echo "Base de démonstration créée : $database"
else
  # Made by an older Vireon, it takes this one's structure; rows are kept.
  build/vireon-admin upgrade "$database" ||
    echo "La base de démonstration n'a pas pu être mise à jour : fermez Vireon et relancez." >&2
fi

# The settings store is QSettings' INI file. Only a store that names no connection yet is
# pointed at the demo database: a practice's own choice is never overwritten.
settings=${XDG_CONFIG_HOME:-$HOME/.config}/Vireon/Vireon.conf
mode=$(awk -F= '
  /^\[/ { general = ($0 == "[General]"); next }
  general && $1 == "connexion" { value = substr($0, index($0, "=") + 1); gsub(/^[ \t"]+|[ \t"]+$/, "", value); print value; exit }
' "$settings" 2>/dev/null || true)
if [ -z "$mode" ]; then
  mkdir -p "$(dirname "$settings")"
  touch "$settings"
  # Quoted, so that blanks, commas and semicolons in the path stay part of it.
  quoted=$(printf '%s' "$database" | sed 's/\\/\\\\/g; s/"/\\"/g')
  CHEMIN="Chemin=\"$quoted\"" awk '
    function emit() { print "connexion=Locale"; print ENVIRON["CHEMIN"]; done = 1 }
    /^\[/ { if (general && !done) emit(); general = ($0 == "[General]"); print; next }
    general && ($0 ~ /^connexion *=/ || $0 ~ /^Chemin *=/) { next }
    { print }
    END { if (!done) { if (!general) print "[General]"; emit() } }
  ' "$settings" >"$settings.tmp"
  mv "$settings.tmp" "$settings"
  echo "Paramètres pointés sur la base de démonstration ($settings)"
fi

cat <<USERS

Utilisateurs de démonstration :
  ADMINISTRATEUR  mot de passe : $admin_password
  SECRETAIRE      mot de passe : $secretary_password
  DOCTEUR         mot de passe : $doctor_password

USERS

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Pas d'affichage (DISPLAY et WAYLAND_DISPLAY vides) : Vireon n'est pas lancé."
  exit 0
fi
exec build/vireon
