#!/bin/sh
# A 3 MiB file sent to a stored simulated instrument, listed, fetched back and compared;
# then removed, after which fetching it fails and leaves an existing file of its name untouched. A whole container reports its header's version,
# and another model's store has that model's partitions.
set -eu
tool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
head -c 3145728 /dev/urandom > "$dir/in.bin"
"$tool" device download "$dir/in.bin" --partition 1 --bank 0 --location 3 --name Take --type SAMP \
    --sim="$dir/store" 2>/dev/null
"$tool" device ls --sim="$dir/store" | grep -q "^1	Piano	8192	128	4096	[01]*	6	1	"
"$tool" device ls --partition 1 --sim="$dir/store" | grep -q "^0	3	Take	3145728	SAMP	"
"$tool" device upload --partition 1 --bank 0 --location 3 "$dir/out.bin" --sim="$dir/store" 2>/dev/null
cmp "$dir/in.bin" "$dir/out.bin"
"$tool" device rm --partition 1 --bank 0 --location 3 --sim="$dir/store"
if "$tool" device upload --partition 1 --bank 0 --location 3 "$dir/gone.bin" --sim="$dir/store" 2>"$dir/err"; then
    exit 1
fi
grep -q "CRpyFileInfo failed: Not found (1)" "$dir/err"
# A refused upload leaves an existing file of that name as it was, and nothing beside it.
cp "$dir/in.bin" "$dir/kept.bin"
if "$tool" device upload --partition 1 --bank 0 --location 3 "$dir/kept.bin" --sim="$dir/store" 2>/dev/null; then
    exit 1
fi
cmp "$dir/in.bin" "$dir/kept.bin"
[ -z "$(ls -A "$dir" | grep part-)" ]
head -c 5000 /dev/urandom > "$dir/old.bin"
"$tool" file wrap --tag vsmp --version 300 --name Old "$dir/old.bin" "$dir/Old.vsmp3" >/dev/null
"$tool" device download "$dir/Old.vsmp3" --partition 1 --bank 0 --location 2 --name Old --type vsmp \
    --sim="$dir/store" 2>/dev/null
"$tool" device ls --partition 1 --sim="$dir/store" | grep -q "^0	2	Old	5044	vsmp	-1	300	"
"$tool" device ls --sim --sim-model 56 | grep -q "^2	Samp Lib	8192	128	4096	[01]*	26	0	"
# A link to /dev/zero named like a sample is no regular file: it is refused, and nothing is
# stored under its name.
ln -s /dev/zero "$dir/Zero.vsmp4"
if "$tool" device download "$dir/Zero.vsmp4" --partition 1 --bank 0 --location 4 --sim="$dir/store" \
    2>"$dir/err"; then
    exit 1
fi
grep -q "Not a regular file" "$dir/err"
if "$tool" device ls --partition 1 --sim="$dir/store" | grep -q "	Zero"; then
    exit 1
fi
