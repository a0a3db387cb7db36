#!/usr/bin/env bash
# check-image.sh OBJDUMP EXE [MOST]: the product is a PE32 GUI program that imports only Windows'
# own DLLs, and (when MOST is given) no larger than MOST bytes.
set -u
objdump=$1 exe=$2 most=${3:-}
header=$("$objdump" -p "$exe") || exit 1
allowed='^(kernel32|user32|gdi32|ole32|advapi32|msvcrt)\.dll$'
status=0
grep -q 'Magic[[:space:]]*010b' <<<"$header" || { echo "not PE32"; status=1; }
grep -q 'Subsystem[[:space:]]*00000002' <<<"$header" || { echo "not a GUI subsystem program"; status=1; }
while read -r dll; do
  if grep -qiE "$allowed" <<<"$dll"; then echo "imports $dll"; else echo "imports a DLL that is not Windows' own: $dll"; status=1; fi
done < <(sed -n 's/.*DLL Name: //p' <<<"$header")
size=$(stat -c %s "$exe")
echo "size: $size bytes${most:+ (at most $most)}"
if [ -n "$most" ] && [ "$size" -gt "$most" ]; then echo "larger than its ceiling of $most bytes"; status=1; fi
exit $status
