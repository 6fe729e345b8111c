#!/usr/bin/env bash
# A backup of many files from a stored simulated instrument through "vask-tool feature run"
# (no simulated delays): the archive write (the backup's folder packed by our archive class)
# beside "zip -0 -r -q" of the same folder in alternating rounds, then the time of a whole
# backup against an update in which 1 % of the files changed.
# Defaults: 5,000 files of 400 KiB (2 GB; about four times that on disk at the peak);
# VASK_BACKUP_FILES and VASK_BACKUP_KIB change them.
# Checks: the archive holds every file of the instrument with its sample data, and both
# archives list the same entries; the update takes the changed files and keeps the others.
set -euo pipefail
. "$(dirname "$0")/../lib.sh"
BIN="${VASK_BENCH_BIN:?}/backup/bench_backup_archive"
TOOL="${VASK_TOOL:?}"
FILES=${VASK_BACKUP_FILES:-5000}
KIB=${VASK_BACKUP_KIB:-400}
CHANGED=$(((FILES + 99) / 100))
WORK=$(mktemp -d)
[ -n "${VASK_BACKUP_KEEP:-}" ] && echo "work: $WORK"
[ -n "${VASK_BACKUP_KEEP:-}" ] || trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# The store of the default model (its "Samp Lib" is partition 2), its one bank widened to
# hold every file and its capacity to hold their bytes; every file a valid sample file.
echo '# nothing' >empty.txt
"$TOOL" feature run --sim="$WORK/store" --mask 0 empty.txt >/dev/null
head -c $((KIB * 1024)) /dev/urandom >payload.raw
"$TOOL" file wrap --tag vsmp --version 8 --name Take payload.raw take.vsmp >/dev/null
printf 'changed' >>payload.raw
"$TOOL" file wrap --tag vsmp --version 8 --name Take payload.raw changed.vsmp >/dev/null
units=$(((FILES * (KIB + 8) + 8191) / 8 + 1024))
awk -v files="$FILES" -v units="$units" '
  /^partition .* Samp Lib$/ { $6 = units; print; lib = 1; next }
  lib && /^bank / {
    print "bank " files " Library"
    for (i = 0; i < files; ++i) print "file 0 " i " 1987276144 -1 " (1797000000 + i) " 8 1 0 Take " i
    lib = 0
    next
  }
  { print }
' store/storage.txt >storage.new
mv storage.new store/storage.txt
for ((i = 0; i < FILES; ++i)); do cp take.vsmp "store/p2_b0_l$i.bin"; done

# A fresh backup, then an update after 1 % of the files changed; the status lines timed.
stamp() { while IFS= read -r line; do printf '%s %s\n' "$(date +%s%N)" "$line"; done; }
span() { # seconds from the line matching $2 to the one matching $3 in file $1
  awk -v a="$2" -v b="$3" 'index($0, a) && !t0 { t0 = $1 } index($0, b) && t0 && !t1 { t1 = $1 }
    END { if (!t1) exit 1; printf "%.6f\n", (t1 - t0) / 1e9 }' "$1"
}
printf 'backup %s/full.vbk\n' "$WORK" >full.txt
stdbuf -oL "$TOOL" feature run --sim="$WORK/store" --mask 2 full.txt | stamp >full.out
bench_check "the backup completed" grep -q "status: Backup completed successfully." full.out
archive=$(ls "$WORK"/full.vbk* | head -n 1)
fresh=$(span full.out "> backup" "status: Backup completed successfully.")

mkdir folder
(cd folder && unzip -q "$archive")
rm -f folder/meta.xml
entries=$(find folder -type f | wc -l)
bench_check "every file of the instrument in the archive" test "$entries" -eq "$FILES"
# An uploaded file is the instrument's, its header carrying the place: the sample data ends it.
holds() { cmp -s <(tail -c "$2" "$1") <(head -c "$2" payload.raw); }
bench_check "the archive's files hold the instrument's sample data" \
  holds "folder/Samp Lib/Library/Take $((FILES - 1)).vsmp" $((KIB * 1024))

# Each archive goes once its entries are listed: the disk holds one at a time.
listed() { unzip -Z1 "$1" | grep -v '/$' | sort >"$1.list"; rm -f "$1"; }
ours() { local t; t=$("$BIN" folder "$WORK/ours.zip" | tail -n 1); listed ours.zip; echo "$t"; }
peer() { local t; t=$(cd folder && bench_timed zip -0 -r -q ../peer.zip .); listed peer.zip; echo "$t"; }
bench_rounds ours peer
bench_check "both archives list the same entries" diff ours.zip.list peer.zip.list
bench_line "archive write of $FILES files of $KIB KiB" "zip -0 -r -q" 1.5

# CHANGED files replaced on the instrument (new bytes, a later time), the rest as they were.
for ((i = 0; i < CHANGED; ++i)); do cp changed.vsmp "store/p2_b0_l$((i * 100)).bin"; done
awk -v n="$CHANGED" '$1 == "file" && $2 == 0 && $3 % 100 == 0 && $3 / 100 < n { $6 += 86400 } { print }' \
  store/storage.txt >storage.new
mv storage.new store/storage.txt
cp "$archive" before.vbk
printf 'backup %s --update yes\n' "$archive" >update.txt
stdbuf -oL "$TOOL" feature run --sim="$WORK/store" --mask 2 update.txt | stamp >update.out
bench_check "the update completed" grep -q "status: Backup completed successfully." update.out
update=$(span update.out "> backup" "status: Backup completed successfully.")
rm -rf folder && mkdir folder && (cd folder && unzip -q "$archive")
bench_check "the update took the changed files" holds "folder/Samp Lib/Library/Take 0.vsmp" $((KIB * 1024 + 7))
bench_check "the update kept the unchanged files" holds "folder/Samp Lib/Library/Take 1.vsmp" $((KIB * 1024))
printf 'backup of %d files of %d KiB: fresh %.3f s, update with %d changed %.3f s, ratio %.2f\n' \
  "$FILES" "$KIB" "$fresh" "$CHANGED" "$update" "$(bench_calc 'a / b' "a=$update" "b=$fresh")"
