#!/usr/bin/env bash
# Makes the pictures of the walkthrough (docs/walkthrough.md) again from the program's real
# windows: a fresh program folder with the example database, in which endomira-screenshots plays
# a first examination with the simulated camera and grabs the main window at each step; then the
# first page of the report it saved as PDF, as a picture. Run it when the windows change and
# commit the pictures in docs/images.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

RELEASE="${ENDOMIRA_BUILD}/release"
IMAGES="${ENDOMIRA_ROOT}/docs/images"

install_packages
configure_and_build "${RELEASE}" -DCMAKE_BUILD_TYPE=Release -- \
  endomira endomira-dbinit endomira-screenshots

# A program folder of its own in the temporary folder, made afresh each time, so that the
# pictures show what a first start shows; the installation's folder is left alone.
work="$(mktemp -d)"
cleanup() {
  # The database goes through the server that owns it.
  if [ -f "${ENDOMIRA_HOME}/Database/Endomira.FDB" ]; then
    printf 'drop database;\n' | ISC_USER="${ENDOMIRA_DB_USER}" ISC_PASSWORD="${ENDOMIRA_DB_PASSWORD}" \
      isql-fb -q "localhost:${ENDOMIRA_HOME}/Database/Endomira.FDB" >/dev/null 2>&1 || true
  fi
  rm -rf "${work}"
}
trap cleanup EXIT
chmod 0755 "${work}"
ENDOMIRA_HOME="${work}/endomira"
# The server may open databases anywhere in the temporary folder (as for the tests).
start_firebird "${TMPDIR:-/tmp}"
prepare_program_folder "${RELEASE}"
install -m 0755 "${RELEASE}/tools/endomira-screenshots/endomira-screenshots" "${ENDOMIRA_HOME}/"

export XDG_RUNTIME_DIR="${work}/runtime"
mkdir -m 0700 "${XDG_RUNTIME_DIR}"
log "playing a first examination on the program's windows"
mkdir "${work}/shots"
QT_QPA_PLATFORM=offscreen "${ENDOMIRA_HOME}/endomira-screenshots" "${work}/shots" >/dev/null \
  || die "the walkthrough could not be played (see the messages above)"

pdf="$(find "${work}/shots" -name '*.pdf' | head -n 1)"
[ -n "${pdf}" ] || die "the report was not saved as PDF"
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "${pdf}" "${work}/shots/5-relatorio"

# 256 colours keep the pictures small and every colour of the screens (the legend of the
# cells' sides included) distinct.
mkdir -p "${IMAGES}"
for shot in "${work}"/shots/*.png; do
  convert "${shot}" -strip -dither None -colors 256 "PNG8:${IMAGES}/$(basename "${shot}")"
done
log "pictures written:"
ls -l "${IMAGES}" >&2
