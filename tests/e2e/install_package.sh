#!/usr/bin/env bash
# The installed program: `cmake --install` into a staging directory (DESTDIR) lays out exactly
# the expected files; the man pages, the desktop entry and the AppStream metadata pass their
# validators; the icons have the sizes their folders name; the installed glilvan-replay,
# started in an empty directory, opens the installed sample (also once the staging directory
# is moved) and saves the pose in that directory, while an ilvan2.bin in the current directory
# still wins. Then the Debian package made with CPack from the same tree: its name, its runtime
# dependencies (no -dev package), the files it holds and lintian's verdict. The package is not
# made for a sanitizer build.
set -euo pipefail
test_name=install_package
source "$(dirname "$0")/lib/replay_session.sh"
source_dir=${GLILVAN_SOURCE_DIR:?GLILVAN_SOURCE_DIR names the source directory}

stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >install.log || fail "cmake --install failed: $(cat install.log)"

# The files the installation must hold, relative to the prefix.
programs=(glilvan glilvan-replay ilvan-archive)
if [ -x "$build/glilvan-render" ]; then programs+=(glilvan-render); fi
app_id=org.glilvan.GLIlvan
{
  for program in "${programs[@]}"; do
    echo "bin/$program"
    echo "share/man/man1/$program.1.gz"
  done
  echo share/glilvan/ilvan2.bin
  echo share/glilvan/ilvan2-hands.bin
  if [ -d "$source_dir/poses" ]; then
    for pose in "$source_dir"/poses/*.txt; do echo "share/glilvan/poses/$(basename "$pose")"; done
  fi
  echo share/doc/glilvan/changelog.gz
  echo share/doc/glilvan/copyright
  echo "share/applications/$app_id.desktop"
  echo "share/metainfo/$app_id.metainfo.xml"
  echo "share/icons/hicolor/scalable/apps/$app_id.svg"
  for size in 16 32 48 64 128 256; do echo "share/icons/hicolor/${size}x$size/apps/$app_id.png"; done
} | sort >expected-files
(cd "$stage/usr" && find . -type f -printf '%P\n' | sort) >installed-files
echo "installed under /usr:"
sed 's/^/  /' installed-files
diff -u expected-files installed-files || fail "the installed files are not the expected ones"
cmp "$build/ilvan2.bin" "$stage/usr/share/glilvan/ilvan2.bin" || fail "the installed sample is not the built one"
cmp "$build/ilvan2-hands.bin" "$stage/usr/share/glilvan/ilvan2-hands.bin" ||
  fail "the installed sample with hands is not the built one"

# Every man page renders without a warning and names its program.
for program in "${programs[@]}"; do
  page=$stage/usr/share/man/man1/$program.1.gz
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >rendered) || fail "man cannot render $program.1"
  [ -z "$warnings" ] || fail "man warns about $program.1: $warnings"
  grep -Eq "^ *$program +- " rendered || fail "$program.1 does not name $program under NAME"
done

desktop=$stage/usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop" >validate.log 2>&1 || fail "desktop-file-validate: $(cat validate.log)"
[ ! -s validate.log ] || fail "desktop-file-validate: $(cat validate.log)"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$stage/usr/bin/$exec_program" ] || fail "the desktop entry starts $exec_program, which is not installed"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry's icon is not $app_id"
metainfo=$stage/usr/share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >validate.log 2>&1 || fail "appstreamcli validate: $(cat validate.log)"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the AppStream metadata does not launch $app_id.desktop"

# Each PNG icon is as large as its folder says and draws something.
python3 - "$stage/usr/share/icons/hicolor" "$app_id" <<'PY' || fail "the icons are wrong"
import sys
from png_image import read_png_rows
root, app_id = sys.argv[1], sys.argv[2]
for size in (16, 32, 48, 64, 128, 256):
    width, height, channels, rows = read_png_rows(f"{root}/{size}x{size}/apps/{app_id}.png")
    if (width, height) != (size, size):
        sys.exit(f"the {size}x{size} icon is {width}x{height}")
    opaque = sum(1 for row in rows for x in range(width) if channels == 3 or row[4 * x + 3] > 128)
    if opaque < size * size // 2:
        sys.exit(f"the {size}x{size} icon is mostly transparent ({opaque} opaque pixels)")
PY

# runs_installed PREFIX DIR: the installed glilvan-replay under PREFIX started in DIR with a
# script that saves the pose; its state line goes to DIR/state.
runs_installed() {
  local prefix=$1 dir=$2
  (cd "$dir" && printf 'answer ok\nkey F2\nframe\nstate\n' | timeout 60 "$prefix/usr/bin/glilvan-replay" >state 2>err) ||
    fail "the installed glilvan-replay failed in $dir: $(cat "$dir/err")"
}
# The state line in DIR shows the sample's 32 bones and the pose saved as DIR/Ilvan.txt.
expect_sample() {
  local dir=$1
  python3 - "$dir/state" <<'PY' || fail "the installed glilvan-replay did not open the installed sample"
import json, sys
state = json.loads(open(sys.argv[1]).readline())
assert state["currentModel"] == "Ilvan", state["currentModel"]
assert len(state["bones"]) == 32, len(state["bones"])
assert [box["text"] for box in state["messageBoxes"]] == ["Save to Ilvan.txt?"], state["messageBoxes"]
PY
  [ -f "$dir/Ilvan.txt" ] || fail "the pose was not saved in the current directory $dir"
  [ "$(wc -l <"$dir/Ilvan.txt")" -eq 32 ] || fail "the saved pose does not hold 32 bones"
}
mkdir empty
runs_installed "$stage" "$work/empty"
expect_sample "$work/empty"
[ ! -e "$stage/usr/share/glilvan/Ilvan.txt" ] || fail "the pose was saved beside the installed sample"
# A moved installation finds its own sample.
mv "$stage" "$work/moved"
stage=$work/moved
mkdir empty-again
runs_installed "$stage" "$work/empty-again"
expect_sample "$work/empty-again"
# An ilvan2.bin in the current directory is the one opened, even one that cannot be read.
mkdir -p occupied/ilvan2.bin
status=0
(cd occupied && echo state | timeout 60 "$stage/usr/bin/glilvan-replay" >out 2>err) || status=$?
[ "$status" -eq 1 ] || fail "with a directory ilvan2.bin here, exit status $status, expected 1"
grep -qxF "glilvan-replay: ilvan2.bin is not a regular file" occupied/err ||
  fail "with a directory ilvan2.bin here: '$(cat occupied/err)'"
[ "$("$stage/usr/bin/glilvan" --version)" = "glilvan $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
  fail "the installed glilvan --version is wrong"

if grep -q '^GLILVAN_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "install_package: a sanitizer build is not packaged"
  exit 0
fi
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || fail "$tool is not installed; run scripts/setup-test"
done
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >cpack.log 2>&1 || fail "cpack failed: $(cat cpack.log)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$work/package/glilvan_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "cpack did not make $(basename "$deb"): $(ls "$work/package")"
dpkg-deb -I "$deb" >control || fail "dpkg-deb cannot read the package"
echo "the package's control file:"
sed 's/^/  /' control
[ "$(dpkg-deb -f "$deb" Package)" = glilvan ] || fail "the package is not named glilvan"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libsdl2-2.0-0 libegl1 libgl1-mesa-dri libegl-mesa0 fonts-dejavu-core libpng16-16; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "the package does not depend on $needed: $depends"
done
if [[ "$depends" =~ -dev([ ,]|$) ]]; then fail "the package depends on a -dev package: $depends"; fi
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' | sort >packaged-files
diff -u expected-files packaged-files || fail "the package's files are not the installed ones"
if command -v lintian >/dev/null; then
  lintian "$deb" >lintian.log 2>&1 || true
  echo "lintian:"
  sed 's/^/  /' lintian.log
  if grep -q '^E: ' lintian.log; then fail "lintian finds errors"; fi
fi
