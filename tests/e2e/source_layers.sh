#!/usr/bin/env bash
# The libraries' layers point one way: each folder of src/ includes only the folders below it,
# only src/platform includes SDL, and the model, the file formats, the motion, the state, the
# posing, the commands, the panel, the image sets' jobs and files, the application and the tools
# include no GL; the model names no GL type, constant or call, and the members of its structs
# are defined in src/model alone (the drawing of a model is the renderer's, as free functions);
# ilvan-archive links neither GL nor SDL.
set -euo pipefail
source_dir=${GLILVAN_SOURCE_DIR:?GLILVAN_SOURCE_DIR names the source tree}
build=${GLILVAN_BUILD_DIR:?GLILVAN_BUILD_DIR names the build directory}
cd "$source_dir"

fail() {
  echo "source_layers: $*" >&2
  exit 1
}

# folder: the folders its files may include (besides its own)
declare -A allowed=(
  [math]=""
  [os]=""
  [model]="math os"
  [archive]="math os model"
  [gltf]="math os model archive"
  [motion]="math os model archive gltf"
  [platform]="math os"
  [state]="math os model motion"
  [posing]="math os model state"
  [render]="math os model state posing platform"
  [imagegen]="math os model archive gltf motion state posing render platform"
  [actions]="math os model archive gltf motion state posing render platform imagegen"
  [panel]="math os model motion state posing render platform imagegen actions"
  [app]="math os model archive gltf motion state posing render platform imagegen actions panel"
)

for folder in src/*/; do
  name=$(basename "$folder")
  [ -n "${allowed[$name]+set}" ] || fail "src/$name is in no layer of this test"
  while IFS= read -r included; do
    [ "$included" = "$name" ] && continue
    case " ${allowed[$name]} " in
      *" $included "*) ;;
      *) fail "src/$name includes src/$included: $(grep -l "#include \"$included/" "$folder"* | head -n 1)" ;;
    esac
  done < <(grep -ho '#include "[a-z]*/' "$folder"* | sed 's/#include "//; s/\///' | sort -u)
done

sdl=$(grep -l '#include <SDL' -r src tools | grep -v '^src/platform/' || true)
[ -z "$sdl" ] || fail "SDL included outside src/platform: $sdl"
gl=$(grep -lE '#include <GL/' -r src/math src/os src/model src/archive src/gltf src/motion src/state src/posing \
  src/actions src/panel src/platform src/imagegen src/app tools || true)
[ -z "$gl" ] || fail "GL included outside the renderer: $gl"

model_gl=$(grep -nE '#include <GL/|\bGL[a-z]+\b|\bGL_[A-Z0-9_]+|\bgl[A-Z][A-Za-z0-9]*\(' src/model/* || true)
[ -z "$model_gl" ] || fail "GL in src/model: $model_gl"

# The structs src/model declares (at file scope, with a body), then any line outside src/model
# that starts a definition of one of their members: Struct::member before any '=' or '('.
model_structs=$(grep -ohE '^(struct|class) [A-Za-z0-9_]+( final)? *\{' src/model/*.h | awk '{print $2}' | sort -u |
  paste -sd '|' -)
[ -n "$model_structs" ] || fail "found no struct in src/model"
outside=$(grep -rnE --include='*.cpp' --include='*.h' \
  "^[^[:space:]#/][^=(]*\b($model_structs)::[A-Za-z_~][A-Za-z0-9_]*[[:space:]]*(\(|=|\{)" src tools bench tests fuzz |
  grep -v '^src/model/' || true)
[ -z "$outside" ] || fail "a member of a struct of src/model defined outside it: $outside"

if ldd "$build/ilvan-archive" | grep -E 'libGL|libSDL'; then
  fail "ilvan-archive links GL or SDL"
fi
echo "source_layers: every folder includes only the layers below it"
