# Shared set-up steps of run.sh, test.sh and bench.sh. Sourced, not run.
# shellcheck shell=bash

ENDOMIRA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ENDOMIRA_BUILD="${ENDOMIRA_ROOT}/build"
# The program's folder: the executable, endomira.ini, Database/ and the exam image folders.
ENDOMIRA_HOME="${ENDOMIRA_HOME:-${ENDOMIRA_BUILD}/endomira}"
# The database server's fixed account, as the program connects with it.
ENDOMIRA_DB_USER=SYSDBA
ENDOMIRA_DB_PASSWORD=kevrodmaz
ENDOMIRA_FB_PORT=3050
ENDOMIRA_FB_LOG="${ENDOMIRA_BUILD}/firebird.log"

# Everything the build, the program and its tests need, from Debian's archive.
ENDOMIRA_PACKAGES=(
  g++ cmake ninja-build ccache clang-format libgtest-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev libqt6sql6-ibase
  firebird3.0-server firebird3.0-utils firebird-dev
  libv4l-dev acl
  xvfb xauth xdotool imagemagick fonts-dejavu-core poppler-utils
)

log() { printf '== %s\n' "$*" >&2; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local missing=() pkg installed
  # One query for the whole list: the names of the packages that are installed.
  installed=" $(dpkg-query -W -f='${Package} ${Status}\n' "${ENDOMIRA_PACKAGES[@]}" 2>/dev/null \
    | awk '$2 == "install" && $3 == "ok" && $4 == "installed" { printf "%s ", $1 }' || true)"
  for pkg in "${ENDOMIRA_PACKAGES[@]}"; do
    [[ "${installed}" == *" ${pkg} "* ]] || missing+=("$pkg")
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  log "installing ${missing[*]}"
  # The server package asks for the administrator's password; answer it up front. (echo is the
  # shell's own: the password never shows in the process list.)
  if [[ " ${missing[*]} " == *" firebird3.0-server "* ]]; then
    log "the database server is installed with the program's administrator (${ENDOMIRA_DB_USER}) password"
  fi
  echo "firebird3.0-server shared/firebird/sysdba_password/first_install password ${ENDOMIRA_DB_PASSWORD}" \
    | as_root debconf-set-selections
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}" >"${TMPDIR:-/tmp}/endomira-apt.log" 2>&1 \
    || { tail -n 30 "${TMPDIR:-/tmp}/endomira-apt.log" >&2; die "package installation failed"; }
}

# configure_and_build DIR [cmake arguments...] -- [ninja targets...]
configure_and_build() {
  local dir="$1"; shift
  local cmake_args=() targets=()
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do cmake_args+=("$1"); shift; done
  [ "$#" -gt 0 ] && shift
  targets=("$@")
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  log "configuring ${dir#"${ENDOMIRA_ROOT}/"}"
  cmake -S "${ENDOMIRA_ROOT}" -B "${dir}" -G Ninja "${launcher[@]}" "${cmake_args[@]}" >/dev/null \
    || die "configuration of ${dir} failed"
  log "building ${dir#"${ENDOMIRA_ROOT}/"}${targets[*]:+ (${targets[*]})}"
  ninja -C "${dir}" "${targets[@]}" || die "build of ${dir} failed"
}

# The program's folder, laid out as an installation: the settings file is copied only when
# there is none, so that an installation's own values are never overwritten. The database server
# must be running: a folder without a database gets one with a few example records and example
# examinations with their images, so that a first start shows a working program (a clinic's installation runs endomira-dbinit without
# --examples); an existing database is never touched.
#
# The database folder holds the patients' data (the database and the exam images below it): it
# belongs to the user who installs and the server's group, and is closed to every other user.
# New files and folders in it take the server's group.
prepare_program_folder() {
  local release="$1"
  mkdir -p "${ENDOMIRA_HOME}/Database"
  install -m 0755 "${release}/src/shell/endomira" "${ENDOMIRA_HOME}/endomira"
  # The desktop entry and its icon; the entry starts the program in its own folder.
  install -m 0644 "${ENDOMIRA_ROOT}/share/endomira.svg" "${ENDOMIRA_HOME}/endomira.svg"
  sed "s|@ENDOMIRA_HOME@|${ENDOMIRA_HOME}|g" "${ENDOMIRA_ROOT}/share/endomira.desktop.in" \
    >"${ENDOMIRA_HOME}/endomira.desktop"
  if [ ! -f "${ENDOMIRA_HOME}/endomira.ini" ]; then
    cp "${ENDOMIRA_ROOT}/config/endomira.ini" "${ENDOMIRA_HOME}/endomira.ini"
  fi
  # The database server runs as its own user and must create and open files here.
  if id firebird >/dev/null 2>&1; then
    as_root chown "$(id -u):firebird" "${ENDOMIRA_HOME}/Database"
    as_root chmod 2770 "${ENDOMIRA_HOME}/Database"
    open_path_to_server "${ENDOMIRA_HOME}"
  fi
  local database="${ENDOMIRA_HOME}/Database/Endomira.FDB"
  if [ ! -f "${database}" ]; then
    log "creating the program's database ${database#"${ENDOMIRA_ROOT}/"} with example records"
    "${release}/tools/endomira-dbinit/endomira-dbinit" "${database}" --examples \
      || die "could not create the program's database ${database}"
  fi
}

server_can_search() {
  as_root setpriv --reuid=firebird --regid=firebird --init-groups test -x "$1"
}

# The server's user must be able to pass through every folder above the database (a checkout
# under a private home folder would hide it): such folders give that user, and no one else,
# search permission (an access list entry), never read or write.
open_path_to_server() {
  local path dir="" part
  path="$(cd "$1" && pwd -P)"
  # Reaching the folder itself needs search permission on every folder above it: once set,
  # the walk below has nothing to do.
  server_can_search "${path}" && return 0
  local IFS=/
  # From the top down, so that each folder is tested through parents already passable.
  for part in ${path#/}; do
    dir="${dir}/${part}"
    if ! server_can_search "${dir}"; then
      log "letting the database server's user (and no one else) pass through ${dir}"
      as_root setfacl -m u:firebird:x "${dir}" \
        || die "could not give the database server's user access to ${dir} (a file system without access lists?)"
    fi
  done
}

firebird_port_open() {
  (exec 3<>"/dev/tcp/127.0.0.1/${ENDOMIRA_FB_PORT}") 2>/dev/null
}

# The account travels in the environment of the one command that needs it, never on a command
# line, where every user of the machine would read it in the process list.
firebird_service() {
  ISC_USER="${ENDOMIRA_DB_USER}" ISC_PASSWORD="${ENDOMIRA_DB_PASSWORD}" \
    fbsvcmgr "localhost/${ENDOMIRA_FB_PORT}:service_mgr" "$@"
}

firebird_password_ok() {
  firebird_service info_server_version >/dev/null 2>&1
}

# "ok", "refused" (the server answers and takes another password) or "no answer" (a server that
# is starting): the server delays every fourth refused login, so a refusal is not asked twice.
firebird_login() {
  local i said
  for i in $(seq 1 50); do
    if said="$(firebird_service info_server_version 2>&1)"; then
      echo ok
      return 0
    fi
    if [[ "${said}" == *"user name and password are not defined"* ]]; then
      echo refused
      return 0
    fi
    sleep 0.1
  done
  echo "no answer"
}

firebird_pids() {
  pgrep -x firebird || true
}

stop_firebird() {
  local pids pid i
  pids="$(firebird_pids)"
  [ -z "${pids}" ] && return 0
  if [ -d /run/systemd/system ]; then
    as_root systemctl stop firebird3.0 >/dev/null 2>&1 || true
  fi
  for pid in ${pids}; do as_root kill -TERM "${pid}" 2>/dev/null || true; done
  for i in $(seq 1 100); do
    [ -z "$(firebird_pids)" ] && return 0
    sleep 0.1
  done
  # A server that ignores the request is ended.
  for pid in $(firebird_pids); do as_root kill -KILL "${pid}" 2>/dev/null || true; done
  sleep 0.5
}

# Sets the administrator's password with the server stopped, through the embedded engine on the
# security database, which always works. The statement reaches isql on its standard input.
set_firebird_password() {
  local security=/var/lib/firebird/3.0/system/security3.fdb
  log "changing the password of this machine's database server administrator (${ENDOMIRA_DB_USER}) to the program's"
  printf "create or alter user %s password '%s';\ncommit;\n" \
    "${ENDOMIRA_DB_USER}" "${ENDOMIRA_DB_PASSWORD}" \
    | as_root isql-fb -q -user "${ENDOMIRA_DB_USER}" "${security}" >/dev/null \
    || die "could not set the database administrator's password"
  as_root chown firebird:firebird "${security}"
}

ENDOMIRA_FB_CONF=/etc/firebird/3.0/firebird.conf

# The trees the server may open databases in, one a line: empty when it may open any file.
firebird_allowed_folders() {
  local value
  value="$(sed -nE 's/^[[:space:]]*DatabaseAccess[[:space:]]*=[[:space:]]*//p' "${ENDOMIRA_FB_CONF}" \
    | tail -n 1)"
  if [[ "${value}" =~ ^[Rr][Ee][Ss][Tt][Rr][Ii][Cc][Tt][[:space:]]+(.*)$ ]]; then
    tr ';' '\n' <<<"${BASH_REMATCH[1]}" | sed -E 's/^[[:space:]]+//; s/[[:space:]]+$//' | sed '/^$/d'
  fi
}

# Rewrites one setting of the server's configuration: every line that sets it is replaced, or
# the setting is appended. The file is replaced whole, so that a reader never sees half of it.
set_firebird_setting() {
  local name="$1" value="$2" temp
  temp="$(mktemp)"
  awk -v name="${name}" -v line="${name} = ${value}" '
    $0 ~ "^[[:space:]]*" name "[[:space:]]*=" { if (!done) print line; done = 1; next }
    { print }
    END { if (!done) print line }' "${ENDOMIRA_FB_CONF}" >"${temp}"
  as_root install -m 0644 -o root -g root "${temp}" "${ENDOMIRA_FB_CONF}.endomira-new" \
    && as_root mv "${ENDOMIRA_FB_CONF}.endomira-new" "${ENDOMIRA_FB_CONF}"
  local status=$?
  rm -f "${temp}"
  return "${status}"
}

# Adds folders to the trees the server may open databases in (DatabaseAccess = Restrict ...),
# keeping every tree that other installations and checkouts on this machine added. Succeeds when
# the configuration changed (the server must be restarted), fails when it allowed them already.
allow_database_folders() {
  local allowed=() dir path entry known changed=1
  mapfile -t allowed < <(firebird_allowed_folders)
  for dir in "$@"; do
    mkdir -p "${dir}"
    path="$(cd "${dir}" && pwd -P)"
    [[ "${path}" == *";"* ]] && die "a database folder cannot hold a ';': ${path}"
    known=no
    for entry in "${allowed[@]}"; do
      [ "${entry%/}" = "${path%/}" ] && known=yes
    done
    if [ "${known}" = no ]; then
      log "letting the database server open databases in ${path}"
      allowed+=("${path}")
      changed=0
    fi
  done
  if [ "${changed}" -eq 0 ]; then
    set_firebird_setting DatabaseAccess "Restrict $(IFS=';'; echo "${allowed[*]}")" \
      || die "could not write ${ENDOMIRA_FB_CONF}"
  fi
  return "${changed}"
}

# Waits (at most 30 s) for a moment when no program is connected to the server, so that a
# restart cuts off no one's work; after that it restarts all the same.
wait_for_idle_firebird() {
  local i attachments
  for i in $(seq 1 60); do
    attachments="$(firebird_service info_svr_db_info 2>/dev/null \
      | sed -nE 's/.*Number of attachments:[[:space:]]*([0-9]+).*/\1/p')"
    [ "${attachments:-0}" -eq 0 ] && return 0
    [ "${i}" -eq 1 ] && log "waiting up to 30 s for the database server's ${attachments} connection(s) to end"
    sleep 0.5
  done
}

launch_firebird() {
  mkdir -p "${ENDOMIRA_BUILD}"
  if [ -d /run/systemd/system ]; then
    log "starting the database server (systemd)"
    as_root systemctl enable firebird3.0 >/dev/null 2>&1 || true
    as_root systemctl restart firebird3.0 >/dev/null 2>&1 || die "systemctl could not start firebird3.0"
  else
    log "starting the database server"
    as_root mkdir -p /run/firebird3.0 && as_root chown firebird:firebird /run/firebird3.0
    # Without the set-up's lock: the server outlives the set-up.
    as_root setsid setpriv --reuid=firebird --regid=firebird --init-groups /usr/sbin/firebird \
      </dev/null >>"${ENDOMIRA_FB_LOG}" 2>&1 {ENDOMIRA_FB_LOCK}>&- &
  fi
  local i
  for i in $(seq 1 150); do
    firebird_port_open && return 0
    sleep 0.1
  done
  tail -n 20 "${ENDOMIRA_FB_LOG}" >&2 2>/dev/null || true
  die "the database server did not start on 127.0.0.1:${ENDOMIRA_FB_PORT}"
}

# Starts the local database server (listening on 127.0.0.1 only) with the program's password,
# allowed to open databases only in the given folders and in those other installations on this
# machine added. The server is restarted only when its configuration changed. Set-ups of several
# checkouts at once take turns.
start_firebird() {
  local restart=no
  # Best effort: a lock another user's set-up made and this one cannot open is done without.
  if { exec {ENDOMIRA_FB_LOCK}>>/run/lock/endomira-firebird-setup.lock; } 2>/dev/null; then
    flock -w 300 "${ENDOMIRA_FB_LOCK}" || log "another set-up holds the database server's lock; going on"
  else
    exec {ENDOMIRA_FB_LOCK}>/dev/null
  fi

  if ! grep -Eq '^[[:space:]]*RemoteBindAddress[[:space:]]*=[[:space:]]*(localhost|127\.0\.0\.1)[[:space:]]*$' "${ENDOMIRA_FB_CONF}"; then
    log "binding the database server to 127.0.0.1"
    set_firebird_setting RemoteBindAddress 127.0.0.1 || die "could not write ${ENDOMIRA_FB_CONF}"
    restart=yes
  fi
  if allow_database_folders "$@"; then
    restart=yes
  fi
  if [ "${restart}" = yes ] && [ -n "$(firebird_pids)" ]; then
    firebird_port_open && firebird_password_ok && wait_for_idle_firebird
    log "restarting the database server: its configuration changed"
    stop_firebird
  fi
  if ! firebird_port_open; then
    stop_firebird
    launch_firebird
  fi
  # The password is changed only when the program's is not the one the server takes.
  case "$(firebird_login)" in
    ok) ;;
    refused)
      stop_firebird
      set_firebird_password
      launch_firebird
      [ "$(firebird_login)" = ok ] \
        || die "the database server refuses the program's administrator password"
      ;;
    *) die "the database server on 127.0.0.1:${ENDOMIRA_FB_PORT} does not answer" ;;
  esac
  exec {ENDOMIRA_FB_LOCK}>&-
}
