#!/usr/bin/env bash
# Starts the pet on the current X display.
set -euo pipefail
exe="$1"
if [ "$(id -u)" = 0 ]; then
  echo "warning: running as root: the web engine's sandbox is switched off (QTWEBENGINE_DISABLE_SANDBOX=1)" >&2
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec "$exe"
