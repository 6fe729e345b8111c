#!/usr/bin/env bash
# Program bundles through "vask-tool feature run" on stored simulated instruments (model 38,
# no simulated delays): the upload of PROGRAMS programs that use SAMPLES samples (planning up
# to the first file fetched, fetching, packing, and the whole), the download of the bundle
# into an empty second store (unpack and loading up to the wizard, planning after it up to
# the first transfer, and the whole), each in BENCH_ROUNDS alternating rounds with median and
# spread, and the unpack step by our archive class beside "unzip -q" of the same bundle.
# Defaults: 500 programs, 2,000 samples of 16 KiB; VASK_BUNDLE_PROGRAMS, VASK_BUNDLE_SAMPLES
# and VASK_BUNDLE_KIB change them.
# Checks: the bundle holds every program and sample and its meta.xml; every round's bundle
# lists the same entries with the same checksums; the second store holds every program and
# sample after each download; both unpacked folders hold the same files.
set -euo pipefail
. "$(dirname "$0")/../lib.sh"
BIN="${VASK_BENCH_BIN:?}/bundle/bench_bundle_unpack"
TOOL="${VASK_TOOL:?}"
PROGRAMS=${VASK_BUNDLE_PROGRAMS:-500}
SAMPLES=${VASK_BUNDLE_SAMPLES:-2000}
KIB=${VASK_BUNDLE_KIB:-16}
WORK=$(mktemp -d)
[ -n "${VASK_BUNDLE_KEEP:-}" ] && echo "work: $WORK"
[ -n "${VASK_BUNDLE_KEEP:-}" ] || trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

echo '# nothing' >empty.txt
for s in a b; do
  "$TOOL" feature run --sim="$WORK/store-$s" --sim-model 38 --sim-content -1 --mask 4 empty.txt >/dev/null
done
# Store a: the first program bank widened to PROGRAMS places, each program using four samples
# by location (spread over all SAMPLES); the sample bank widened to SAMPLES places. Store b:
# the same banks empty. Both sample partitions hold every byte.
python3 - "$WORK" "$PROGRAMS" "$SAMPLES" "$KIB" <<'PY'
import os, sys
work, programs, samples, kib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
program = int.from_bytes(b'vt3f', 'big'); sample = int.from_bytes(b'vsmp', 'big')
# Headers the model accepts (a filled start), each file told apart by its last bytes.
def fill(folder, full):
    lines = open(os.path.join(folder, 'storage.txt')).read().splitlines()
    parts = [l for l in lines if l.startswith('partition ')]
    samp = [i for i, l in enumerate(parts) if l.endswith(' Samp Lib')][0]
    out, part, banked = [], -1, set()
    for line in lines:
        words = line.split(' ')
        if words[0] == 'partition':
            part += 1
            if part == samp:
                words[5] = str(max(int(words[5]), samples * (kib + 8) * 2))
                line = ' '.join(words)
        if words[0] == 'bank' and part in (0, samp) and part not in banked:
            banked.add(part)
            count = programs if part == 0 else samples
            out.append(' '.join([words[0], str(max(int(words[1]), count))] + words[2:]))
            if not full:
                continue
            if part == 0:
                for loc in range(programs):
                    out.append(f'file 0 {loc} {program} 0 1000 0 1 0 Program {loc}')
                    out += [f'dep 1 0 {samp} 0 1 0 {(loc * 4 + d) % samples} ' for d in range(4)]
                    open(os.path.join(folder, f'p0_b0_l{loc}.bin'), 'wb').write(bytes([1]) * 396 + loc.to_bytes(4, 'big'))
            else:
                for loc in range(samples):
                    out.append(f'file 0 {loc} {sample} 0 1000 300 1 0 Sample {loc}')
                    open(os.path.join(folder, f'p{samp}_b0_l{loc}.bin'), 'wb').write(bytes([9]) * (kib * 1024 - 4) + loc.to_bytes(4, 'big'))
            continue
        out.append(line)
    open(os.path.join(folder, 'storage.txt'), 'w').write('\n'.join(out) + '\n')
fill(os.path.join(work, 'store-a'), True)
fill(os.path.join(work, 'store-b'), False)
PY

# Each line of the tool's output with the wall time it was read at, in nanoseconds; the
# shell's own clock, so stamping keeps up with the tool (a process per line would not).
stamp() { while IFS= read -r line; do printf '%s000 %s\n' "${EPOCHREALTIME/./}" "$line"; done; }
span() { # seconds from the line matching $2 to the one matching $3 in file $1
  awk -v a="$2" -v b="$3" 'index($0, a) && !t0 { t0 = $1 } index($0, b) && t0 && !t1 { t1 = $1 }
    END { if (!t1) exit 1; printf "%.6f\n", (t1 - t0) / 1e9 }' "$1"
}
# verdict SECONDS AIM
verdict() { awk -v v="$1" -v a="$2" 'BEGIN { print (v < a ? "aim < " a " s: met" : "aim < " a " s: NOT met") }'; }
median() { bench_stats "$@" | cut -d' ' -f1; }

# One upload of every program from a fresh copy of store a into bundle $1; the spans of its
# output go into the arrays UP_*.
UP_PLAN=() UP_FETCH=() UP_PACK=() UP_WHOLE=()
upload() {
  local bundle=$1 out=$WORK/up.out
  rm -rf "$WORK/run-a" "$bundle" && cp -r "$WORK/store-a" "$WORK/run-a"
  {
    printf 'bundle-up'
    for ((i = 0; i < PROGRAMS; ++i)); do printf ' 0:0:%d' "$i"; done
    printf ' %s\n' "$bundle"
  } >"$WORK/up.txt"
  stdbuf -oL "$TOOL" feature run --sim="$WORK/run-a" --sim-model 38 --sim-content -1 --mask 4 "$WORK/up.txt" | stamp >"$out"
  bench_check "the upload completed" grep -q "status: Bundle uploaded successfully." "$out"
  # Planning: the dependency walk and the checks, up to the first file fetched.
  UP_PLAN+=("$(span "$out" "> bundle-up" "status: Uploading ")")
  UP_FETCH+=("$(span "$out" "status: Uploading " "status: Creating program bundle...")")
  UP_PACK+=("$(span "$out" "status: Creating program bundle..." "status: Bundle uploaded successfully.")")
  UP_WHOLE+=("$(span "$out" "> bundle-up" "status: Bundle uploaded successfully.")")
}
# One download of bundle $1 into a fresh copy of the empty store b; spans into DOWN_*.
DOWN_LOAD=() DOWN_PLAN=() DOWN_WHOLE=()
download() {
  local out=$WORK/down.out
  rm -rf "$WORK/run-b" && cp -r "$WORK/store-b" "$WORK/run-b"
  printf 'bundle-down %s 0:0\n' "$1" >"$WORK/down.txt"
  stdbuf -oL "$TOOL" feature run --sim="$WORK/run-b" --sim-model 38 --sim-content -1 --mask 4 "$WORK/down.txt" | stamp >"$out"
  bench_check "the download completed" grep -q "status: Bundle downloaded successfully." "$out"
  local held
  held=$(grep -c '^file ' "$WORK/run-b/storage.txt")
  bench_check "the second store holds every program and sample" test "$held" -ge $((PROGRAMS + SAMPLES))
  DOWN_LOAD+=("$(span "$out" "> bundle-down" "wizard: ")")
  # Planning: after the wizard's answer up to the first transfer, which starts once all is queued.
  DOWN_PLAN+=("$(span "$out" "wizard: " "status: Downloading ")")
  DOWN_WHOLE+=("$(span "$out" "> bundle-down" "status: Bundle downloaded successfully.")")
}

# Two bundles with the same entries (names, sizes and checksums) and the same meta.xml.
same_listing() {
  python3 - "$1" "$2" <<'PY'
import sys, zipfile
def listing(path):
    with zipfile.ZipFile(path) as z:
        return sorted((i.filename, i.file_size, i.CRC) for i in z.infolist())
sys.exit(0 if listing(sys.argv[1]) == listing(sys.argv[2]) else 1)
PY
}

bundle=$WORK/Many.vt3fb
upload "$bundle"
listed=$(unzip -Z1 "$bundle" | grep -vc '/$')
bench_check "the bundle holds every program and sample and meta.xml" test "$listed" -eq $((PROGRAMS + SAMPLES + 1))
UP_PLAN=() UP_FETCH=() UP_PACK=() UP_WHOLE=()
download "$bundle"
DOWN_LOAD=() DOWN_PLAN=() DOWN_WHOLE=()
for ((round = 0; round < BENCH_ROUNDS; ++round)); do
  upload "$WORK/Round.vt3fb"
  bench_check "a round's bundle equals the first" same_listing "$bundle" "$WORK/Round.vt3fb"
  download "$bundle"
done

ours() { local t; rm -rf ours && mkdir ours; t=$("$BIN" "$bundle" "$WORK/ours" | tail -n 1); echo "$t"; }
peer() { rm -rf peer && mkdir peer && (cd peer && bench_timed unzip -q "$bundle"); }
bench_rounds ours peer
bench_check "both unpacked folders hold the same files" diff -r ours peer
bench_line "unpack of a bundle of $PROGRAMS programs and $SAMPLES samples of $KIB KiB" "unzip -q" 1.5
what="bundle of $PROGRAMS programs using $SAMPLES samples"
bench_values "$what, upload planning" s "${UP_PLAN[@]}"
bench_values "$what, upload fetching" s "${UP_FETCH[@]}"
bench_values "$what, upload packing" s "${UP_PACK[@]}"
bench_values "$what, whole upload" s "${UP_WHOLE[@]}"
echo "  upload planning and packing: $(verdict "$(median "${UP_PLAN[@]}")" 2) (planning), $(verdict "$(median "${UP_PACK[@]}")" 2) (packing); whole upload with the transfers $(verdict "$(median "${UP_WHOLE[@]}")" 2)"
bench_values "$what, download up to the wizard" s "${DOWN_LOAD[@]}"
bench_values "$what, download planning" s "${DOWN_PLAN[@]}"
bench_values "$what, whole download" s "${DOWN_WHOLE[@]}"
echo "  download planning: $(verdict "$(median "${DOWN_PLAN[@]}")" 2); up to the wizard: $(verdict "$(median "${DOWN_LOAD[@]}")" 2)"
