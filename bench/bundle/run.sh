#!/usr/bin/env bash
# Program bundles through "vask-tool feature run" on stored simulated instruments (model 38,
# no simulated delays): the upload of PROGRAMS programs that use SAMPLES samples (planning,
# fetching and packing), the download of the bundle into an empty second store (unpack,
# loading and planning up to the wizard, then the whole run), and the unpack step by our
# archive class beside "unzip -q" of the same bundle in alternating rounds.
# Defaults: 500 programs, 2,000 samples of 16 KiB; VASK_BUNDLE_PROGRAMS, VASK_BUNDLE_SAMPLES
# and VASK_BUNDLE_KIB change them.
# Checks: the bundle holds every program and sample and its meta.xml; the second store holds
# every program and sample afterwards; both unpacked folders hold the same files.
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

stamp() { while IFS= read -r line; do printf '%s %s\n' "$(date +%s%N)" "$line"; done; }
span() { # seconds from the line matching $2 to the one matching $3 in file $1
  awk -v a="$2" -v b="$3" 'index($0, a) && !t0 { t0 = $1 } index($0, b) && t0 && !t1 { t1 = $1 }
    END { if (!t1) exit 1; printf "%.6f\n", (t1 - t0) / 1e9 }' "$1"
}
{
  printf 'bundle-up'
  for ((i = 0; i < PROGRAMS; ++i)); do printf ' 0:0:%d' "$i"; done
  printf ' %s/Many.vt3fb\n' "$WORK"
} >up.txt
stdbuf -oL "$TOOL" feature run --sim="$WORK/store-a" --sim-model 38 --sim-content -1 --mask 4 up.txt | stamp >up.out
bench_check "the upload completed" grep -q "status: Bundle uploaded successfully." up.out
bundle=$WORK/Many.vt3fb
listed=$(unzip -Z1 "$bundle" | grep -vc '/$')
bench_check "the bundle holds every program and sample and meta.xml" test "$listed" -eq $((PROGRAMS + SAMPLES + 1))
upload=$(span up.out "> bundle-up" "status: Bundle uploaded successfully.")

printf 'bundle-down %s 0:0\n' "$bundle" >down.txt
stdbuf -oL "$TOOL" feature run --sim="$WORK/store-b" --sim-model 38 --sim-content -1 --mask 4 down.txt | stamp >down.out
bench_check "the download completed" grep -q "status: Bundle downloaded successfully." down.out
held=$(grep -c '^file ' store-b/storage.txt)
bench_check "the second store holds every program and sample" test "$held" -ge $((PROGRAMS + SAMPLES))
loaded=$(span down.out "> bundle-down" "wizard: ")
download=$(span down.out "> bundle-down" "status: Bundle downloaded successfully.")

ours() { local t; rm -rf ours && mkdir ours; t=$("$BIN" "$bundle" "$WORK/ours" | tail -n 1); echo "$t"; }
peer() { rm -rf peer && mkdir peer && (cd peer && bench_timed unzip -q "$bundle"); }
bench_rounds ours peer
bench_check "both unpacked folders hold the same files" diff -r ours peer
bench_line "unpack of a bundle of $PROGRAMS programs and $SAMPLES samples of $KIB KiB" "unzip -q" 1.5
printf 'bundle of %d programs using %d samples: upload %.3f s (aim < 2 s), download to the wizard %.3f s (aim < 2 s), whole download %.3f s\n' \
  "$PROGRAMS" "$SAMPLES" "$upload" "$loaded" "$download"
