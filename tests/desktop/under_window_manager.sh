#!/bin/sh
# Runs a program with a real X server and window manager, as a desktop
# would place and decorate its windows: a virtual X server (Xvfb) with
# openbox on it, the program started once openbox is ready. The offscreen
# platform of the other window tests shows a window at once where it was
# asked to; a window manager places it only after the program asked to
# show it.
#   sh under_window_manager.sh PROGRAM [ARGS...]
set -e
for tool in xvfb-run openbox; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: sh tools/setup.sh installs it" >&2; exit 1; }
done
ready=$(mktemp -u)
trap 'rm -f "$ready"' EXIT
env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb READY="$ready" \
  xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -dpi 96 -nolisten tcp" \
  sh -c 'openbox --sm-disable --startup "touch $READY" >/dev/null 2>&1 &
         i=0; while [ ! -e "$READY" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
         exec "$@"' window-manager "$@"
