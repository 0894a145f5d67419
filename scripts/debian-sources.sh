# shellcheck shell=bash
# Fetching Debian source packages for the library caches (sourced by
# scripts/windows/build-deps.sh and scripts/engine/build-engine.sh).
#
# A private apt configuration takes the machine's own mirrors for source packages (bookworm and
# trixie) and trixie's binary lists, without touching the machine's lists. Sources are fetched once
# into a folder shared by every cache (apt checks them against the signed index) and unpacked
# without Debian's patches.
#
# The caller sets:
#   sources_root  the shared folder (apt configuration and fetched packages)
#   logs          a folder for the fetch logs
#   version       an associative array: source package -> version
#   sources_die   a function that prints an error and exits
#   sources_hint  how to list the served versions (shown when a fetch fails)

sources_apt_dir() { echo "$sources_root/apt"; }

apt_options() {
  local dir
  dir=$(sources_apt_dir)
  echo -o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$dir/sources.list.d" \
    -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache" \
    -o Dir::Etc::preferencesparts=/dev/null -o APT::Sandbox::User=root
}

setup_apt() {
  local src=/etc/apt/sources.list.d/debian.sources dir
  dir=$(sources_apt_dir)
  [ -r "$src" ] || sources_die "no $src to take the mirrors from"
  local main security keyring
  main=$(awk '/^URIs:/ && $2 !~ /security/ {print $2; exit}' "$src")
  security=$(awk '/^URIs:/ && $2 ~ /security/ {print $2; exit}' "$src")
  keyring=$(awk '/^Signed-By:/ {print $2; exit}' "$src")
  [ -n "$main" ] && [ -n "$security" ] && [ -n "$keyring" ] ||
    sources_die "could not read the mirrors from $src"
  mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/cache/archives/partial"
  cat >"$dir/sources.list.d/src.sources" <<EOF
Types: deb-src
URIs: $main
Suites: bookworm bookworm-updates
Components: main
Signed-By: $keyring

Types: deb-src
URIs: $security
Suites: bookworm-security
Components: main
Signed-By: $keyring

Types: deb deb-src
URIs: $main
Suites: trixie
Components: main
Signed-By: $keyring
EOF
  # Several caches may be built at once: one apt update at a time.
  # shellcheck disable=SC2046
  flock "$dir/lock" apt-get $(apt_options) -q update >"$dir/update.log" 2>&1 ||
    sources_die "apt-get update for the source packages failed; see $dir/update.log"
}

# The served versions of a source package.
show_source_versions() { # package
  # shellcheck disable=SC2046
  apt-cache $(apt_options) showsrc "$1" | grep -E '^(Package|Version):'
}

# Fetches PKG=version[PKG] unless it is there, and unpacks its upstream tarball into DEST.
fetch_source() { # package destination
  local pkg=$1 dest=$2 ver=${version[$1]} dir tarball
  dir=$sources_root/packages/${pkg}_${ver#*:}
  if [ ! -f "$dir/.complete" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    # shellcheck disable=SC2046
    if ! (cd "$dir" && apt-get $(apt_options) -q source --download-only "$pkg=$ver") \
      >"$logs/source-$pkg.log" 2>&1; then
      sources_die "$pkg: source package $pkg=$ver could not be fetched (see $logs/source-$pkg.log). If the registry serves another version now, list them with: $sources_hint $pkg and put it into the script"
    fi
    touch "$dir/.complete"
  fi
  tarball=$(find "$dir" -maxdepth 1 -name '*.orig.tar.*' ! -name '*.asc' | head -n 1)
  [ -n "$tarball" ] || sources_die "$pkg: no upstream tarball among the files of $pkg=$ver in $dir"
  rm -rf "$dest"
  mkdir -p "$dest"
  tar -xf "$tarball" -C "$dest" --strip-components=1 || sources_die "$pkg: could not unpack $tarball"
}

# Downloads a binary package of trixie (nothing is installed) into the shared folder and prints
# the .deb's path.
fetch_binary() { # package version
  local dir=$sources_root/packages/${1}_${2}_deb
  if [ ! -f "$dir/.complete" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    # shellcheck disable=SC2046
    (cd "$dir" && apt-get $(apt_options) -q download "$1=$2") >"$logs/source-$1.log" 2>&1 ||
      sources_die "$1=$2 could not be fetched (see $logs/source-$1.log)"
    touch "$dir/.complete"
  fi
  find "$dir" -maxdepth 1 -name '*.deb' | head -n 1
}
