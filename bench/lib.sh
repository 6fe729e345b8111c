# Shared helpers of the area scripts (sourced): checks that fail the line loudly, wall
# times of commands, alternating rounds of ours and the peer, and the one line format
#   NAME: ours MED s [MIN..MAX]  PEER MED s [MIN..MAX]  ratio MED [MIN..MAX]  aim <= A  met
# where the ratio is the median (and spread) of the ratios of paired rounds, so a loaded
# machine shows as a wide spread rather than a false verdict.

BENCH_ROUNDS=${VASK_BENCH_ROUNDS:-5}

# Fails the running line: prints why (on stderr, which no caller captures) and exits non-zero.
bench_fail() {
  echo "FAILED: check failed: $*" >&2
  exit 1
}

# bench_check WHAT COMMAND...: runs the command; prints "check WHAT: ok" or fails the line.
bench_check() {
  local what=$1
  shift
  if "$@"; then echo "  check $what: ok"; else bench_fail "$what"; fi
}

# Byte-for-byte equality of two files, for bench_check.
bench_same_bytes() { cmp -s "$1" "$2"; }

# Wall seconds of one run of a command (its output discarded); a failing command fails the line.
bench_timed() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 || bench_fail "command failed: $*"
  t1=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f\n", (b - a) / 1e9 }'
}

# Floating arithmetic: bench_calc 'a / b' a=1 b=2
bench_calc() {
  local expr=$1
  shift
  local args=()
  for kv in "$@"; do args+=(-v "$kv"); done
  awk "${args[@]}" "BEGIN { printf \"%.6f\n\", ($expr) }"
}

# "MED MIN MAX" of the numbers given.
bench_stats() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "0 0 0"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.6f %.6f %.6f\n", m, v[1], v[NR] }'
}

# bench_rounds OURS PEER: runs one unmeasured warm-up of each, then BENCH_ROUNDS rounds that
# alternate the two. OURS and PEER are commands (functions) printing the seconds they took
# as their last line of output. Fills the arrays BENCH_OURS, BENCH_PEER and BENCH_RATIO.
bench_rounds() {
  local ours=$1 peer=$2 a b
  BENCH_OURS=() BENCH_PEER=() BENCH_RATIO=()
  $ours >/dev/null || bench_fail "$ours failed"
  $peer >/dev/null || bench_fail "$peer failed"
  for ((i = 0; i < BENCH_ROUNDS; ++i)); do
    if ((i % 2)); then
      b=$($peer | tail -n 1) || bench_fail "$peer failed"
      a=$($ours | tail -n 1) || bench_fail "$ours failed"
    else
      a=$($ours | tail -n 1) || bench_fail "$ours failed"
      b=$($peer | tail -n 1) || bench_fail "$peer failed"
    fi
    [[ $a =~ ^[0-9.eE+-]+$ && $b =~ ^[0-9.eE+-]+$ ]] || bench_fail "no time from $ours ($a) or $peer ($b)"
    BENCH_OURS+=("$a") BENCH_PEER+=("$b")
    BENCH_RATIO+=("$(bench_calc 'b > 0 ? a / b : 0' "a=$a" "b=$b")")
  done
}

# bench_line NAME PEERNAME AIM [UNIT]: prints the line of the last bench_rounds. AIM is the
# largest ratio that meets the aim ("-" for a plain figure); the verdict uses the median ratio.
bench_line() {
  local name=$1 peerName=$2 aim=$3
  local o p r
  read -r -a o <<<"$(bench_stats "${BENCH_OURS[@]}")"
  read -r -a p <<<"$(bench_stats "${BENCH_PEER[@]}")"
  read -r -a r <<<"$(bench_stats "${BENCH_RATIO[@]}")"
  local verdict="no aim"
  if [ "$aim" != "-" ]; then
    verdict=$(awk -v r="${r[0]}" -v a="$aim" 'BEGIN { print (r <= a ? "aim <= " a ": met" : "aim <= " a ": NOT met") }')
  fi
  printf '%s: ours %.4f s [%.4f..%.4f]  %s %.4f s [%.4f..%.4f]  ratio %.2f [%.2f..%.2f] (%d rounds)  %s\n' \
    "$name" "${o[0]}" "${o[1]}" "${o[2]}" "$peerName" "${p[0]}" "${p[1]}" "${p[2]}" "${r[0]}" "${r[1]}" "${r[2]}" \
    "${#BENCH_RATIO[@]}" "$verdict"
}

# bench_values NAME UNIT VALUES...: a plain figure's median and spread.
bench_values() {
  local name=$1 unit=$2
  shift 2
  local s
  read -r -a s <<<"$(bench_stats "$@")"
  printf '%s: %.4f %s [%.4f..%.4f] (%d rounds)\n' "$name" "${s[0]}" "$unit" "${s[1]}" "${s[2]}" "$#"
}
