#!/usr/bin/env bash
# Runs ruleshift, the three floor programs (whole plain buffers, whole
# huge-page buffers as ruleshift had, and the streaming floor: the input read
# and the output's size written through 1 MiB buffers) and (up to 100,000
# assertions) an equivalent jq program on the same generated inputs,
# interleaved, several times each, and prints median wall time, input
# throughput, peak resident memory and the ratios: ruleshift against the
# huge-page floor (medians) and against the streaming floor (best runs), jq
# against ruleshift, and ruleshift's peak against its input's size. Checks
# first that ruleshift and jq produce the same JSON value.
#
#   bench/compare.sh BUILD_DIR [N...]   (default N: 1 10000 100000 1000000 10000000)
set -euo pipefail
build=${1:?build directory}
shift
sizes=("$@")
((${#sizes[@]})) || sizes=(1 10000 100000 1000000 10000000)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The timed programs run from copies, as an installation writes them: the
# same bytes started a fifth slower from the file the linker wrote than from
# a copy of it (the static hello a sixth), with as many page faults, each
# dearer: most likely because the linker writes its file in small pieces,
# which the page cache keeps as such.
bin=$work/bin
mkdir "$bin"
install -m 755 "$build/ruleshift" "$build"/bench/bench_{floor,floor_hugepage,floor_stream,hello} "$bin/"
tool=$bin/ruleshift

# Prints "microseconds kilobytes" for one run of the given command, its
# standard output going to the file named first.
measure() {
  local out=$1 start end
  shift
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/mem" "$@" >"$out"
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(tail -n1 "$work/mem")"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
best() { sort -n | head -n1; }

printf '%-9s %-13s %10s %9s %9s %12s %10s %10s %9s\n' N program median_s MB/s peak_MB rs/hp_floor rs/stream jq/rs peak/in
for n in "${sizes[@]}"; do
  input=$work/in-$n.json
  "$build/bench/bench_gen" "$n" >"$input"
  in_bytes=$(stat -c %s "$input")
  "$tool" --input "$input" --output "$work/ours.json"
  ours_md5=$(md5sum <"$work/ours.json")
  out_bytes=$(stat -c %s "$work/ours.json")
  use_jq=0
  if ((n <= 100000)); then
    use_jq=1
    jq -S --indent 1 -f "$here/convert.jq" "$input" >"$work/jq.json"
    if ! cmp -s <(jq -S . "$work/ours.json") <(jq -S . "$work/jq.json"); then
      echo "MISMATCH: ruleshift and jq disagree at N=$n" >&2
      exit 1
    fi
  fi
  # Every timed run writes over an output of the same size, as ruleshift's
  # runs write over the one above: dropping an old output (its pages and
  # blocks, and on ext4 the flush at close that follows truncating one) takes
  # 60 ms at a million assertions, and the first floor run would otherwise be
  # the one run spared it.
  cp "$work/ours.json" "$work/floor.out"
  reps=7
  ((n >= 1000000)) && reps=5
  : >"$work/t.ours"; : >"$work/t.floor"; : >"$work/t.hp"; : >"$work/t.jq"; : >"$work/t.stream"
  : >"$work/m.ours"; : >"$work/m.floor"; : >"$work/m.hp"; : >"$work/m.jq"; : >"$work/m.stream"
  for ((i = 0; i < reps; i++)); do
    read -r t m < <(measure /dev/null "$tool" --input "$input" --output "$work/ours.json"); echo "$t" >>"$work/t.ours"; echo "$m" >>"$work/m.ours"
    read -r t m < <(measure /dev/null "$bin/bench_floor_stream" "$input" "$work/floor.out" "$out_bytes"); echo "$t" >>"$work/t.stream"; echo "$m" >>"$work/m.stream"
    read -r t m < <(measure /dev/null "$bin/bench_floor" "$input" "$work/floor.out" "$out_bytes"); echo "$t" >>"$work/t.floor"; echo "$m" >>"$work/m.floor"
    read -r t m < <(measure /dev/null "$bin/bench_floor_hugepage" "$input" "$work/floor.out" "$out_bytes"); echo "$t" >>"$work/t.hp"; echo "$m" >>"$work/m.hp"
    if ((use_jq)); then
      read -r t m < <(measure "$work/jq.json" jq -S --indent 1 -f "$here/convert.jq" "$input"); echo "$t" >>"$work/t.jq"; echo "$m" >>"$work/m.jq"
    fi
  done
  if [[ $(md5sum <"$work/ours.json") != "$ours_md5" ]]; then
    echo "MISMATCH: ruleshift wrote another document at N=$n" >&2
    exit 1
  fi
  ours=$(median <"$work/t.ours"); floor=$(median <"$work/t.floor"); hp=$(median <"$work/t.hp")
  stream=$(median <"$work/t.stream")
  row() { # name micros peak_kb ratio stream_ratio jq_ratio peak_ratio
    awk -v n="$n" -v p="$1" -v us="$2" -v kb="$3" -v b="$in_bytes" -v r="$4" -v s="$5" -v j="$6" -v q="$7" \
      'BEGIN {printf "%-9s %-13s %10.3f %9.1f %9.1f %12s %10s %10s %9s\n", n, p, us/1e6, (b/1e6)/(us/1e6), kb * 1024 / 1e6, r, s, j, q}'
  }
  ratio=$(awk -v a="$ours" -v b="$hp" 'BEGIN {printf "%.2f", a/b}')
  streamratio=$(awk -v a="$(best <"$work/t.ours")" -v b="$(best <"$work/t.stream")" 'BEGIN {printf "%.2f", a/b}')
  jqratio=-
  if ((use_jq)); then
    jqt=$(median <"$work/t.jq")
    jqratio=$(awk -v a="$jqt" -v b="$ours" 'BEGIN {printf "%.1f", a/b}')
  fi
  peak=$(median <"$work/m.ours")
  peakratio=$(awk -v kb="$peak" -v b="$in_bytes" 'BEGIN {printf "%.2f", kb * 1024 / b}')
  row ruleshift "$ours" "$peak" "$ratio" "$streamratio" "$jqratio" "$peakratio"
  row floor "$floor" "$(median <"$work/m.floor")" - - - -
  row floor_hugepage "$hp" "$(median <"$work/m.hp")" - - - -
  row floor_stream "$stream" "$(median <"$work/m.stream")" - - - -
  if ((use_jq)); then
    row jq "$jqt" "$(median <"$work/m.jq")" - - - -
  fi
  echo "#   N=$n: input $((in_bytes / 1000)) kB, output $((out_bytes / 1000)) kB, per assertion $(awk -v a="$ours" -v n="$n" 'BEGIN {printf "%.3f", a/n}') us"
done

# Start-up: a one-assertion conversion and the version line against a
# static hello-world program, each started 300 times without a shell.
one=$work/one.json
"$build/bench/bench_gen" 1 >"$one"
for ((i = 0; i < 3; i++)); do
  hello=$("$build/bench/bench_startup" 100 "$bin/bench_hello")
  convert=$("$build/bench/bench_startup" 100 "$tool" --input "$one")
  version=$("$build/bench/bench_startup" 100 "$tool" --version)
  echo "$hello $convert $version"
done >"$work/startup"
hello=$(cut -d' ' -f1 "$work/startup" | median)
convert=$(cut -d' ' -f2 "$work/startup" | median)
version=$(cut -d' ' -f3 "$work/startup" | median)
awk -v h="$hello" -v c="$convert" -v v="$version" 'BEGIN {
  printf "start-up: one assertion %.2f ms, static hello %.2f ms, ratio %.2f\n", c, h, c/h
  printf "start-up: --version %.2f ms, ratio %.2f\n", v, v/h
}'
