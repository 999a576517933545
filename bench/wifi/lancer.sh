#!/usr/bin/env bash
# Collaboration server beside nginx on 127.0.0.1, same bytes, same wrk settings (4 connections,
# "Connection: close"), normal requests under hostile connections and under floods of the
# largest document (ours beside nginx), the owner's commands under those floods, then the
# in-process timings and the phones' polls (bytes and CPU per poll). Everything goes to standard
# output, so `bash bench/wifi/lancer.sh 10 > sortie 2>&1` keeps it all. Installs wrk and nginx from Debian when missing (they are needed by this benchmark
# only, never by the tests). Usage: bash bench/wifi/lancer.sh [seconds per wrk run, default 10]
set -euo pipefail
cd "$(dirname "$0")/../.."
duree=${1:-10}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if ! command -v wrk >/dev/null || ! command -v nginx >/dev/null; then
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    wrk nginx-light >/dev/null
fi
cmake --build build --target riviro_banc_wifi >/dev/null

travail=$(mktemp -d)
chmod 755 "$travail" # nginx workers read the files as an unprivileged user
nettoyer() {
  [ -n "${pid_nginx:-}" ] && kill "$pid_nginx" 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
  [ -n "${pid_banc:-}" ] && wait "$pid_banc" 2>/dev/null || true
  rm -rf "$travail"
}
trap nettoyer EXIT

# Our server: runs until its standard input (descriptor 3 here) closes.
exec 3> >(build/riviro_banc_wifi servir "$travail")
pid_banc=$!
for _ in $(seq 300); do [ -f "$travail/pret" ] && break; sleep 0.1; done
port=$(cat "$travail/port")
jeton=$(cat "$travail/jeton")

# nginx: the same two bodies, and the table's largest document, as static files.
mkdir -p "$travail/www/api/wifi" "$travail/nginx"
cp "$travail/info" "$travail/www/api/wifi/info"
cp "$travail/snapshot" "$travail/www/api/wifi/snapshot"
document=$(cat "$travail/chemin-document")
mkdir -p "$travail/www$(dirname "$document")"
cp "$travail/document" "$travail/www$document"
# nginx's ports lie below the system's range of ephemeral ports, which the many short
# connections of this benchmark use on the client side.
port_nginx=$((20000 + port % 1000))
cat >"$travail/nginx/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $travail/nginx/nginx.pid;
error_log stderr error;
events { worker_connections 1024; }
http {
  access_log off;
  default_type application/json;
  sendfile on;
  client_body_temp_path $travail/nginx;
  proxy_temp_path $travail/nginx;
  fastcgi_temp_path $travail/nginx;
  uwsgi_temp_path $travail/nginx;
  scgi_temp_path $travail/nginx;
  server {
    listen 127.0.0.1:$port_nginx;
    root $travail/www;
    location / { add_header Cache-Control no-store; }
  }
}
CONF
nginx -p "$travail/nginx" -c "$travail/nginx/nginx.conf" &
pid_nginx=$!
sleep 0.5
kill -0 "$pid_nginx" || { echo "nginx n'a pas démarré"; exit 1; }

mesurer() { # label, url, extra header
  local sortie
  sortie=$(wrk -t2 -c4 -d"${duree}s" --latency -H "Connection: close" ${3:+-H "$3"} "$2")
  local rps p99
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$sortie")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$sortie")
  local erreurs
  erreurs=$(grep -E 'Non-2xx|Socket errors' <<<"$sortie" | tr -s ' ' || true)
  printf '%-34s %10s req/s   p99 %8s   %s\n' "$1" "$rps" "$p99" "$erreurs"
  echo "$rps" >"$travail/rps"
}

echo "Charge de la machine au départ : $(cut -d" " -f1-3 /proc/loadavg)"
echo "Corps : info $(stat -c %s "$travail/info") octets, snapshot $(stat -c %s "$travail/snapshot") octets"
mesurer "serveur  GET /api/wifi/info" "http://127.0.0.1:$port/api/wifi/info"
a=$(cat "$travail/rps")
mesurer "nginx    GET /api/wifi/info" "http://127.0.0.1:$port_nginx/api/wifi/info"
b=$(cat "$travail/rps")
mesurer "serveur  GET /api/wifi/snapshot" "http://127.0.0.1:$port/api/wifi/snapshot" \
  "Authorization: Bearer $jeton"
c=$(cat "$travail/rps")
mesurer "nginx    GET /api/wifi/snapshot" "http://127.0.0.1:$port_nginx/api/wifi/snapshot"
d=$(cat "$travail/rps")
awk -v a="$a" -v b="$b" 'BEGIN { printf "ratio serveur / nginx, info     : %.2f (cible >= 0.5)\n", a / b }'
awk -v c="$c" -v d="$d" 'BEGIN { printf "ratio serveur / nginx, snapshot : %.2f (cible >= 1.0)\n", c / d }'

# Latency of normal requests while 1,000 idle and 300 slowloris connections are held open:
# our server beside a second nginx left in its default configuration (Debian's nginx.conf
# values: worker_processes auto, 768 connections per worker, default timeouts).
port_defaut=$((port_nginx + 1000))
mkdir -p "$travail/nginx-defaut"
cat >"$travail/nginx-defaut/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $travail/nginx-defaut/nginx.pid;
error_log stderr crit;
events { worker_connections 768; }
http {
  sendfile on;
  tcp_nopush on;
  default_type application/octet-stream;
  access_log off;
  client_body_temp_path $travail/nginx-defaut;
  proxy_temp_path $travail/nginx-defaut;
  fastcgi_temp_path $travail/nginx-defaut;
  uwsgi_temp_path $travail/nginx-defaut;
  scgi_temp_path $travail/nginx-defaut;
  server {
    listen 127.0.0.1:$port_defaut;
    root $travail/www;
  }
}
CONF
nginx -p "$travail/nginx-defaut" -c "$travail/nginx-defaut/nginx.conf" &
pid_nginx_defaut=$!
sleep 0.5
kill -0 "$pid_nginx_defaut" || { echo "nginx (configuration par défaut) n'a pas démarré"; exit 1; }
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
duree_charge=$((duree * 2))
echo "Sous 1 000 connexions inactives et 300 slowloris (${duree_charge} s chacun) :"
# Each helper's output goes to a file first, then is shown: no stream is reopened, so the
# script's output stays whole when redirected to a file.
build/riviro_banc_wifi charge "$port" /api/wifi/info "$duree_charge" >"$travail/charge-serveur"
printf 'serveur  : %s\n' "$(grep -v '^p99_ms' "$travail/charge-serveur")"
build/riviro_banc_wifi charge "$port_defaut" /api/wifi/info "$duree_charge" >"$travail/charge-nginx"
printf 'nginx    : %s\n' "$(grep -v '^p99_ms' "$travail/charge-nginx")"
p99_serveur=$(awk '/^p99_ms/ {print $2}' "$travail/charge-serveur")
p99_nginx=$(awk '/^p99_ms/ {print $2}' "$travail/charge-nginx")
awk -v a="$p99_serveur" -v b="$p99_nginx" 'BEGIN { printf "ratio p99 serveur / nginx : %.2f (cible <= 2)\n", a / b }'

# Floods of the largest document (4 clients asking it 400 times a second and closing at once,
# then 16 clients reading it to the end at full speed), normal requests timed every 100 ms:
# ours (the process above) beside the default nginx, serving the same bytes.
echo "Sous les flots du plus gros document, $document (${duree} s par phase) :"
build/riviro_banc_wifi attaque "$port" /api/wifi/info "$document" "$duree" >"$travail/flot-serveur"
build/riviro_banc_wifi attaque "$port_defaut" /api/wifi/info "$document" "$duree" \
  >"$travail/flot-nginx"
printf 'serveur  : %s\n' "$(grep -v '^p99_ms' "$travail/flot-serveur")"
printf 'nginx    : %s\n' "$(grep -v '^p99_ms' "$travail/flot-nginx")"
kill "$pid_nginx_defaut" 2>/dev/null || true
ratio_phase() { # phase, label
  local a b
  a=$(awk -v p="p99_ms_$1" '$1 == p {print $2}' "$travail/flot-serveur")
  b=$(awk -v p="p99_ms_$1" '$1 == p {print $2}' "$travail/flot-nginx")
  awk -v a="$a" -v b="$b" -v l="$2" 'BEGIN { printf "ratio p99 serveur / nginx, %s : %.2f\n", l, a / b }'
}
ratio_phase flot "document demandé puis abandonné (cible <= 2)"
ratio_phase lecteurs "document lu à pleine vitesse (pour information)"
echo "Le serveur en processus sous les mêmes flots, puis 16 sessions If-None-Match de 65 Ko, avec"
echo "tirer_mutations_wifi et maj_snapshot_wifi du propriétaire toutes les 100 ms :"
build/riviro_banc_wifi attaque-interne "$duree" | grep -v '^p99_ms'

build/riviro_banc_wifi mesurer
echo "Sondages des téléphones (10 000 fiches, en processus) :"
build/riviro_banc_wifi telephones
echo "Charge de la machine à la fin : $(cut -d" " -f1-3 /proc/loadavg)"
