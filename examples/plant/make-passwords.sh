#!/usr/bin/env bash
# Makes the broker's password file (passwords, hashed by mosquitto_passwd) and one
# credentials file per account in credentials/ (user=... and password=..., readable by
# their owner alone, as qel-sheet-publish --credentials and the panel's Credentials= want).
# Each run gives every account a new random password; no password is printed.
#   ./make-passwords.sh [ACCOUNT...]     default: MAC01 MAC02 MAC03 panel
set -euo pipefail
cd "$(dirname "$0")"
command -v mosquitto_passwd >/dev/null || { echo "mosquitto_passwd is missing (apt-get install mosquitto)" >&2; exit 2; }
accounts=("$@")
[ ${#accounts[@]} -gt 0 ] || accounts=(MAC01 MAC02 MAC03 panel)

umask 077
mkdir -p credentials
plain=$(mktemp passwords.XXXXXX)
trap 'rm -f "$plain"' EXIT
for account in "${accounts[@]}"; do
  password=$(head -c 18 /dev/urandom | base64 | tr '+/' '-_')
  printf 'user=%s\npassword=%s\n' "$account" "$password" > "credentials/$account"
  printf '%s:%s\n' "$account" "$password" >> "$plain"
done
# Hashed in place, so no password is ever on a command line.
mosquitto_passwd -U "$plain"
mv "$plain" passwords
trap - EXIT
echo "wrote passwords and credentials/{$(IFS=,; echo "${accounts[*]}")}"
