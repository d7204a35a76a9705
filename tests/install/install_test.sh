#!/usr/bin/env bash
# Installs an existing build into a temporary DESTDIR and checks the tree as a desktop and a
# package would see it: the programs and nothing else in bin/, a valid desktop entry, icon,
# AppStream metainfo and man pages, and an installed zonedeck that starts from a folder it
# cannot write.
#
# install_test.sh CMAKE BUILD_DIR SOURCE_DIR APPSTREAM_ID PROGRAM...
set -euo pipefail

cmake_command=$1 build_dir=$2 source_dir=$3 appstream_id=$4
shift 4
programs=("$@")

work=$(mktemp -d)
root=$work/root
cleanup() {
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

DESTDIR=$root "$cmake_command" --install "$build_dir" --prefix /usr >"$work/install.log" ||
    { cat "$work/install.log" >&2; exit 1; }
share=$root/usr/share

# bin/ holds exactly the programs: no test, fake-server or simulator binaries.
expected=$(printf '%s\n' "${programs[@]}" | sort)
found=$(ls -A "$root/usr/bin" | sort)
[ "$found" = "$expected" ] || fail "bin/ holds [$(echo $found)], expected [$(echo $expected)]"
for p in "${programs[@]}"; do
    [ -x "$root/usr/bin/$p" ] || fail "bin/$p is not executable"
    # A run path into the build tree would load the build's libraries, or none once it is gone.
    if readelf -d "$root/usr/bin/$p" | grep -E 'R(UN)?PATH' | grep -q "$build_dir"; then
        fail "bin/$p has a run path into the build tree"
    fi
done

# Every command has its man page, and every page reads without groff warnings.
for p in "${programs[@]}"; do
    [ -f "$share/man/man1/$p.1" ] || fail "no man page share/man/man1/$p.1"
done
for page in "$source_dir"/docs/man/*.1; do
    installed=$share/man/man1/$(basename "$page")
    cmp -s "$page" "$installed" || fail "$(basename "$page") not installed as is"
    warnings=$(groff -t -man -ww -z "$installed" 2>&1) || true
    [ -z "$warnings" ] || fail "groff warns on $(basename "$page"): $warnings"
done

# The menu entry.
desktop=$share/applications/zonedeck.desktop
if [ -f "$desktop" ]; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate zonedeck.desktop"
    key() { sed -n "s/^$1=//p" "$desktop"; }
    [ -n "$(key 'Name')" ] && [ -n "$(key 'Name\[nl\]')" ] || fail "desktop entry lacks Name or Name[nl]"
    for category in Audio Player; do
        case ";$(key Categories)" in
        *";$category;"*) ;;
        *) fail "desktop entry categories $(key Categories) lack $category" ;;
        esac
    done
    [ -x "$root/usr/bin/$(key Exec | cut -d' ' -f1)" ] || fail "Exec=$(key Exec) is not installed"
    icon=$(key Icon)
    cmp -s "$share/icons/hicolor/scalable/apps/$icon.svg" "$source_dir/app/resources/app.svg" ||
        fail "Icon=$icon is not the program's app.svg in hicolor/scalable/apps"
else
    fail "no share/applications/zonedeck.desktop"
fi

# The AppStream metainfo: valid without network, launching the desktop entry, and showing
# the README's screenshots.
metainfo=$share/metainfo/$appstream_id.metainfo.xml
if [ -f "$metainfo" ]; then
    appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
        { cat "$work/appstream.log" >&2; fail "appstreamcli validate $appstream_id.metainfo.xml"; }
    grep -q '<id>'"$appstream_id"'</id>' "$metainfo" || fail "metainfo id is not $appstream_id"
    grep -q '<launchable type="desktop-id">zonedeck.desktop</launchable>' "$metainfo" ||
        fail "metainfo does not launch zonedeck.desktop"
    shots=$(sed -n 's|.*<image>.*/\([^/<]*\)</image>.*|\1|p' "$metainfo")
    [ -n "$shots" ] || fail "metainfo has no screenshots"
    for shot in $shots; do
        grep -q "docs/screenshots/$shot" "$source_dir/README.md" ||
            fail "metainfo screenshot $shot is not a README screenshot"
    done
else
    fail "no share/metainfo/$appstream_id.metainfo.xml"
fi

# The installed program starts from a folder it cannot write, keeps its files in the XDG
# fallback folder and writes nothing beside itself. Root writes anywhere, so for root the
# folder is bound read-only in a mount namespace of its own.
bin=$root/usr/bin
export XDG_DATA_HOME=$work/xdg HOME=$work/home QT_QPA_PLATFORM=offscreen
# Never the desktop's own session bus: the program says it has none and runs on.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
mkdir -p "$HOME"
before=$(ls -A "$bin")
if [ "$(id -u)" -eq 0 ]; then
    if ! unshare --mount true 2>/dev/null; then
        echo "SKIP: root without mount namespaces cannot make bin/ read-only" >&2
        exit 77
    fi
    # unshare and sh exec, so the program keeps the pid started here.
    unshare --mount sh -c 'mount --bind -o ro "$1" "$1" && exec "$1/zonedeck" --demo' sh "$bin" \
        >"$work/run.log" 2>&1 &
else
    chmod a-w "$bin"
    "$bin/zonedeck" --demo >"$work/run.log" 2>&1 &
fi
pid=$!
# Running once the window is shown: it then opens the player store.
store=$XDG_DATA_HOME/zonedeck/NuvoPlayers.xml
for _ in $(seq 300); do
    [ -f "$store" ] || ! kill -0 "$pid" 2>/dev/null && break
    sleep 0.1
done
[ -f "$store" ] || fail "installed zonedeck --demo did not open its store in \$XDG_DATA_HOME/zonedeck"
kill -TERM "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
chmod u+w "$bin"
if [ "$status" -ne 0 ]; then
    cat "$work/run.log" >&2
    fail "installed zonedeck --demo ended with status $status"
fi
[ ! -e "$store" ] || fail "the store of the run is left in \$XDG_DATA_HOME/zonedeck"
[ "$(ls -A "$bin")" = "$before" ] || fail "zonedeck wrote beside itself: $(ls -A "$bin" | tr '\n' ' ')"
"$bin/zonedeck-project" --help >/dev/null || fail "installed zonedeck-project --help"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install tree OK: ${programs[*]}"
