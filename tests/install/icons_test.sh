#!/usr/bin/env bash
# The desktop icons and the Windows .ico in packaging/icons are committed as
# tools/make_media writes them; this checks they still match it byte for byte.
# Rewrite them with: scripts/make-media --icons packaging/icons
# Usage: icons_test.sh MAKE_MEDIA COMMITTED_DIR WORK_DIR
set -euo pipefail
make_media=$1 committed=$2 work=$3

rm -rf "$work"
mkdir -p "$work"
"$make_media" "$work/media" --icons "$work/icons" >/dev/null
status=0
for file in 16.png 32.png 48.png 64.png 128.png 256.png ikona.ico; do
    if ! cmp "$committed/$file" "$work/icons/$file"; then
        echo "FAIL: $committed/$file is not what make_media writes now ($work/icons/$file)" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "icons: the committed desktop icons and ikona.ico match make_media"
exit "$status"
