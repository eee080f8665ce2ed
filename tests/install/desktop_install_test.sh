#!/usr/bin/env bash
# Installs the build into a throw-away prefix, as a user does with
# `cmake --install build/release --prefix ~/.local`, and checks that the
# desktop finds what it needs there: the program, the launcher entry and the
# software centre's description (both as their validators accept them), and
# the icon in every size.
#   desktop_install_test.sh BUILD_DIR
set -euo pipefail
build=$1
for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed (Debian: desktop-file-utils, appstream)" >&2
    [[ "${CI:-}" == true ]] && exit 1
    exit 77
  fi
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

id=com.solvimedia.Solvimedia
fail() { echo "FAIL: $*" >&2; exit 1; }

[[ -x "$prefix/bin/solvimedia" ]] || fail "no program in bin/"
[[ -x "$prefix/libexec/solvimedia-player" ]] || fail "no player in libexec/"
"$prefix/bin/solvimedia" --version | grep -q '^Solvimedia ' || fail "the installed program does not run"
# The command hands files to a running player without loading the player's
# libraries: it must not link the window system or the engine.
if ldd "$prefix/bin/solvimedia" | grep -E 'libmpv|libQt6Widgets|libQt6Gui|libavcodec'; then
  fail "bin/solvimedia links the player's libraries"
fi

[[ -x "$prefix/share/solvimedia/bin/ytdl" ]] || fail "no page-lookup helper in share/solvimedia/bin/"

desktop="$prefix/share/applications/$id.desktop"
[[ -f "$desktop" ]] || fail "no $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
grep -qx 'Exec=solvimedia %U' "$desktop" || fail "the entry does not open URLs with solvimedia"
grep -qx "Icon=$id" "$desktop" || fail "the entry names another icon"
grep -q '^MimeType=.*video/mp4;.*video/x-matroska;.*audio/mpeg;' "$desktop" ||
  fail "the entry lacks the media types"

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[[ -f "$metainfo" ]] || fail "no $metainfo"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses $metainfo"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the description does not name the entry"

icons="$prefix/share/icons/hicolor"
[[ -s "$icons/scalable/apps/$id.svg" ]] || fail "no scalable icon"
for size in 16 24 32 48 64 128 256 512; do
  png="$icons/${size}x${size}/apps/$id.png"
  [[ -s "$png" ]] || fail "no ${size}x${size} icon"
  # PNG: the signature, then the IHDR chunk with width and height (big-endian).
  [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
    fail "$png is no PNG"
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [[ "$w" == "$size" && "$h" == "$size" ]] || fail "$png is ${w}x${h}, not ${size}x${size}"
done
echo "installed and valid: $prefix"
