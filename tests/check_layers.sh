#!/usr/bin/env bash
# The include rules of the tree: each folder includes our headers only from the folders below it
# (and its own). Prints every include that breaks a rule, and fails when there is one.
#   check_layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# folder: the folders its includes may name besides itself.
rules=(
  "platform:include"
  "common:platform include"
  "logging:platform include common"
  "binding:platform include common logging"
  "config:platform include common logging"
  "receipt:platform include common logging binding config"
  "label:platform include common logging binding config"
  "facade:platform include common logging binding config receipt label"
  "log:platform include common"
  "render:platform include"
  "simulator:platform include common render binding"
  "drivers:platform include common render binding"
  "emulator:platform include common render"
)

status=0
for rule in "${rules[@]}"; do
  folder=${rule%%:*}
  allowed=" ${rule#*:} $folder "
  [ -d "$folder" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    header=$(sed -n 's/.*#include "\([^"]*\)".*/\1/p' <<<"${hit#*:}")
    top=${header%%/*}
    [ "$top" = "$header" ] && continue  # a header of the same folder or a generated one
    if [[ "$allowed" != *" $top "* ]]; then
      echo "$file includes $header: $folder/ may include only from${allowed% $folder }"
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' --include='*.c' '^#include "' "$folder" || true)
done
# render/ draws from text, positions and sizes: no maker's entry list, wherever it would come from.
if grep -rn --include='*.h' --include='*.cpp' '_entries\.h"' render; then
  echo "render/ includes a maker's entry list"
  status=1
fi
[ $status -eq 0 ] && echo "every include points down the layers"
exit $status
