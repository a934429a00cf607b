#!/bin/sh
# The viewer refuses an unknown option before any window: the usage line, naming the indexes
# after the table, on standard error, and exit status 2. No display is needed for that.
viewer="$1"
err=$(env -u DISPLAY QT_QPA_PLATFORM=none "$viewer" --bogus 2>&1 >/dev/null)
status=$?
[ "$status" -eq 2 ] || { echo "exit status $status, not 2"; exit 1; }
echo "$err" | grep -q '^vantorix: unknown option --bogus$' || { echo "no message: $err"; exit 1; }
echo "$err" | grep -q '^usage: vantorix .*\[INDEX\[\.NTX\]\.\.\.\]' || { echo "no usage line: $err"; exit 1; }
