# Debian packages the build, the tests and the demo need.
# dosbox: the emulator the tests check the DOS view against. python3-jsonschema: the
# validator of zorva-tool's JSON against docs/zorva-tool.schema.json; bash, zsh, fish: the
# shells whose completion scripts the tests load; crashmail: its crashexport, the reader
# the crashmail.prefs tests compare with, and with binkd and jamnntpd the tosser, mailer
# and news server a scenario runs around a BBS; mandoc, groff-base: the manual pages' lint;
# lintian, dpkg-dev, file: the Debian package and its check (cpack finds its dependencies
# with dpkg-shlibdeps); systemd: systemd-analyze verify of the units; clang-format: the
# layout every source follows (scripts/format-check).
ZORVA_PACKAGES=(cmake g++ ninja-build pkg-config libgtest-dev libvterm-dev libcli11-dev nlohmann-json3-dev clang libclang-rt-14-dev clang-16 libclang-rt-16-dev dosbox python3-jsonschema bash zsh fish crashmail binkd jamnntpd mandoc groff-base lintian dpkg-dev file systemd clang-format)

install_packages() {
  local missing=() p
  for p in "${ZORVA_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}
