# Sourced by the tests that drive glilvan-replay: the build's programs, the shared PNG reader
# on Python's path, a work directory of its own holding the sample character (removed at
# exit), and fail. The sourcing script sets test_name first.
build=${GLILVAN_BUILD_DIR:?GLILVAN_BUILD_DIR names the build directory}
replay="$build/glilvan-replay"
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export PYTHONPATH="$e2e_dir${PYTHONPATH:+:$PYTHONPATH}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/ilvan-archive" sample ilvan2.bin

fail() {
  echo "$test_name: $*" >&2
  exit 1
}
