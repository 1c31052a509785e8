# The settings every run of a fuzz target works under, for the test
# (check.sh) and the search (run.sh) alike; sourced, not run.
#
# The memory and time bounds hold the costliest pictures within the readers'
# limits (python3 fuzz/make_seeds.py --limits DIR writes them, run.sh runs
# them first): a picture of 2^25 pixels, a progressive JPEG of 500 scans
# each decoding every block of the picture, a one-pixel-wide BMP of 2^25
# rows. Measured under both sanitizers on a shared machine, the worst needs
# about 1 GB and, taken down the road, a minute and a half; the bounds leave
# twice the memory and three times the time, so that only a fault trips them.

fuzz_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

fuzz_targets=(bitmap_file_fuzzer jpeg_fuzzer road_fuzzer replay_words_fuzzer batch_words_fuzzer
              gnt_fuzzer idx_fuzzer etl_fuzzer tar_fuzzer)

# Sets, for the target named $1: `seeds`, its seed folders; `regressions`, the
# folder of the inputs kept from its findings; `bounds`, libFuzzer's memory
# and time flags, for every run; `search`, the flags of a search only (a run
# over files given one by one must not have -max_len, which would cut them);
# `check_runs`, the number of inputs its test runs, and `check_seconds`, the
# most time the test gives them: libFuzzer also steers by comparisons of
# addresses, which differ from one process to the next, so the same number
# of inputs from the same seed may find the files that claim large pictures
# early or not at all, and take two seconds or two minutes.
fuzz_settings() {
  bounds=(-rss_limit_mb=2048 -timeout=300)
  check_seconds=40
  regressions="$fuzz_dir/regressions/$1"
  case "$1" in
    bitmap_file_fuzzer)
      seeds=("$fuzz_dir/seeds/bmp")
      search=(-dict="$fuzz_dir/pictures.dict" -max_len=16384)
      check_runs=20000 ;;
    jpeg_fuzzer)
      seeds=("$fuzz_dir/seeds/jpeg")
      search=(-dict="$fuzz_dir/pictures.dict" -max_len=16384)
      check_runs=10000 ;;
    road_fuzzer)
      seeds=("$fuzz_dir/seeds/road")
      search=(-dict="$fuzz_dir/pictures.dict" -max_len=16384)
      check_runs=1500 ;;
    replay_words_fuzzer)
      seeds=("$fuzz_dir/seeds/replay")
      search=(-dict="$fuzz_dir/words.dict" -max_len=1024)
      check_runs=5000 ;;
    batch_words_fuzzer)
      seeds=("$fuzz_dir/seeds/batch")
      search=(-dict="$fuzz_dir/words.dict" -max_len=1024)
      check_runs=1500 ;;
    gnt_fuzzer | idx_fuzzer)
      seeds=("$fuzz_dir/seeds/${1%_fuzzer}")
      search=(-dict="$fuzz_dir/containers.dict" -max_len=16384)
      check_runs=20000 ;;
    etl_fuzzer)
      # An ETL8G record alone is 8,199 bytes.
      seeds=("$fuzz_dir/seeds/etl")
      search=(-dict="$fuzz_dir/containers.dict" -max_len=20000)
      check_runs=2500 ;;
    tar_fuzzer)
      # Its members' pictures go to every decoder, Qt's too.
      seeds=("$fuzz_dir/seeds/tar")
      search=(-dict="$fuzz_dir/containers.dict" -max_len=16384)
      check_runs=5000 ;;
    *)
      echo "no fuzz target named $1" >&2
      return 1 ;;
  esac
}
