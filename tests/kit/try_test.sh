#!/bin/sh
# Runs the kit's ./try as a student does, under the shell named:
#   try_test.sh counters SHELL SOURCE UNITS   the Counters of counters/, each
#       with the verdict and status it must get, and the card trick;
#   try_test.sh stops SHELL SOURCE UNITS      how ./try ends when it is
#       stopped (Ctrl-C, TERM, its output closed) or its Counter waits;
#   try_test.sh folders SHELL SOURCE          the folder chosen for the
#       compilers' own spellings of their machines, with a stand-in compiler.
# SOURCE is the top of the tree, UNITS the folder of this build's scoreprobe.o
# and binary.o; CXX names the compiler that ./try uses.
set -u
mode=$1 shell=$2 source=$3
# A shell this machine lacks is a skip, not a failure.
command -v "${shell%% *}" >/dev/null 2>&1 || { echo "no ${shell%% *} here" >&2; exit 77; }
failures=0
fail() {
  printf 'FAIL: %s\n' "$*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
kit=$work/kit
mkdir "$kit" "$work/tmp"
cp "$source/package/kit/try" "$source/package/kit/verdicts" "$source/package/kit/checks.inc" \
  "$source/linkage/scoreprobe.h" "$source/linkage/scoreprobe_checks.h" "$kit/"
chmod 755 "$kit/try"
# Every run of ./try makes its scratch folder here, so that one left behind is seen.
export TMPDIR="$work/tmp"

folders() {
  # Each folder the kit has, with a unit in it as ./try looks for one.
  for folder in x86_64-linux-gnu aarch64-linux-gnu arm-linux-gnueabihf i686-linux-gnu riscv64-linux-gnu; do
    mkdir -p "$kit/$folder" && : >"$kit/$folder/scoreprobe.o"
  done
  # A compiler that knows only its machine's name.
  cat >"$work/fakecxx" <<'EOF'
#!/bin/sh
[ "$1" = -dumpmachine ] && printf '%s\n' "$SPELLING"
EOF
  chmod 755 "$work/fakecxx"
  # How compilers name their machines: Debian and Ubuntu (GCC), Raspberry Pi OS
  # (its 32-bit system on a 64-bit kernel too: the compiler is 32-bit), Fedora
  # and RHEL, Arch and Arch Linux ARM, and clang on them; then machines with
  # no units in the kit.
  while IFS=' ' read -r spelling expected; do
    got=$(cd "$work" && CXX="$work/fakecxx" SPELLING=$spelling $shell "$kit/try" --folder 2>"$work/err")
    status=$?
    if [ "$expected" = none ]; then
      [ $status -ne 0 ] && [ -z "$got" ] || fail "$spelling: chose $got, where the kit has no units for it"
      for folder in x86_64-linux-gnu aarch64-linux-gnu arm-linux-gnueabihf i686-linux-gnu riscv64-linux-gnu; do
        grep -q "this kit has units only for:.* $folder" "$work/err" ||
          fail "$spelling: the refusal does not name the folder $folder: $(cat "$work/err")"
      done
    else
      [ $status -eq 0 ] && [ "$got" = "$expected" ] ||
        fail "$spelling: chose '$got' (status $status), not $expected: $(cat "$work/err")"
    fi
  done <<'EOF'
x86_64-linux-gnu x86_64-linux-gnu
x86_64-pc-linux-gnu x86_64-linux-gnu
x86_64-unknown-linux-gnu x86_64-linux-gnu
x86_64-redhat-linux x86_64-linux-gnu
aarch64-linux-gnu aarch64-linux-gnu
aarch64-unknown-linux-gnu aarch64-linux-gnu
aarch64-redhat-linux aarch64-linux-gnu
arm-linux-gnueabihf arm-linux-gnueabihf
arm-unknown-linux-gnueabihf arm-linux-gnueabihf
armv6l-unknown-linux-gnueabihf arm-linux-gnueabihf
armv7l-unknown-linux-gnueabihf arm-linux-gnueabihf
armv7hl-redhat-linux-gnueabi arm-linux-gnueabihf
i686-linux-gnu i686-linux-gnu
i686-pc-linux-gnu i686-linux-gnu
i686-redhat-linux i686-linux-gnu
i386-pc-linux-gnu i686-linux-gnu
riscv64-linux-gnu riscv64-linux-gnu
riscv64-unknown-linux-gnu riscv64-linux-gnu
riscv64-redhat-linux riscv64-linux-gnu
arm-linux-gnueabi none
armeb-linux-gnueabihf none
aarch64_be-linux-gnu none
x86_64-linux-gnux32 none
x86_64-alpine-linux-musl none
aarch64-linux-android none
x86_64-w64-mingw32 none
x86_64-apple-darwin23.0.0 none
s390x-linux-gnu none
powerpc64le-linux-gnu none
EOF
  # A folder the kit was made without is not chosen, whatever the compiler says.
  rm -r "$kit/riscv64-linux-gnu"
  CXX="$work/fakecxx" SPELLING=riscv64-linux-gnu $shell "$kit/try" --folder >/dev/null 2>&1 &&
    fail "chose riscv64-linux-gnu, which this kit does not have"
}

# The kit with this build's units, and a student's folder of the Counters.
setup() {
  units=$4
  folder=$(mkdir "$kit/x86_64-linux-gnu" "$kit/aarch64-linux-gnu" "$kit/arm-linux-gnueabihf" \
    "$kit/i686-linux-gnu" "$kit/riscv64-linux-gnu" && $shell "$kit/try" --folder) ||
    { fail "no folder for ${CXX:-c++}"; return 1; }
  cp "$units/scoreprobe.o" "$units/binary.o" "$kit/$folder/"
  # The student's files are copied beside each other, away from the kit.
  mkdir "$work/student"
  cp -R "$source/tests/kit/counters/"* "$source/package/kit/counter.cpp" "$work/student/"

  # Copies of the headers that a student left beside a file, out of date: the
  # kit's own must be the ones included, wherever the student's file includes them.
  mkdir "$work/student/own folder"
  cp "$work/student/counter.cpp" "$work/student/own folder/"
  for stale in "$work/student/own folder" "$work/student/header_only"; do
    for header in scoreprobe.h scoreprobe_checks.h; do
      sed '/^#define/a #error the stale copy of the header was included' "$kit/$header" >"$stale/$header"
    done
  done
  # A Counter all in a header that includes scoreprobe.h, with no copy beside
  # it; a folder that keeps an old draft beside the Counter.
  mkdir "$work/student/header_line" "$work/student/with a draft"
  cp "$work/student/header_only/counter.h" "$work/student/header_line/"
  cp "$work/student/counter.cpp" "$work/student/fake_scores.cpp" "$work/student/with a draft/"
  # Names as files come: a leading dash, a newline.
  cp "$work/student/counter.cpp" "$work/student/-counter.cpp"
  cp "$work/student/counter.cpp" "$work/student/new
line.cpp"

  default_ifs=$IFS
  # The status for each verdict word, from the list that ./grade reads too.
  status_of() { sed -n "s/^\([0-9][0-9]*\) $1 .*/\1/p" "$kit/verdicts"; }
}

counters() {
  # Units a student compiled alone meet no contract check: their symbols are
  # the only net.
  for unit in const_get in_class plain template_put_used virtual_base; do
    (cd "$work/student" && ${CXX:-c++} -std=c++20 -c $unit.cpp -o $unit.o) || fail "$unit.cpp does not compile"
  done
  : >"$work/given"
  # files (comma-separated) | verdict word | the verdict, last | a line before
  # it (empty for none). A hang is given two seconds; every other run twenty,
  # so that a loaded machine, or an emulator, does not turn a run into a hang.
  while IFS='|' read -r files word verdict before; do
    case $files in *\\n*) files=$(printf '%s' "$files" | sed 's/\\n/\
/') ;; esac
    IFS=,
    set -- $files
    IFS=$default_ifs
    expected=$(status_of "$word")
    [ -n "$expected" ] || fail "$files: no verdict $word in the kit's list"
    printf '%s\n' "$word" >>"$work/given"
    limit=20
    [ "$word" != timeout ] || limit=2
    # The streams are kept apart: the Counter's bytes on one may land anywhere
    # among its bytes on the other. A pass or other scores are said on
    # standard output, every other verdict on standard error.
    (cd "$work/student" && TRY_SECONDS=$limit CHILD_PID="$work/child" $shell "$kit/try" "$@") </dev/null \
      >"$work/out" 2>"$work/err"
    status=$?
    case $word in
      passed | scores) last=$(tail -n 1 "$work/out") ;;
      *) last=$(tail -n 1 "$work/err") ;;
    esac
    case $status:$last in
      "$expected:try: $verdict"*) ;;
      *) fail "$files: status $status and verdict '$last', not $expected ($word) and 'try: $verdict...': $(tail -n 4 "$work/out" "$work/err")" ;;
    esac
    [ -z "$before" ] || grep -qF -- "$before" "$work/out" "$work/err" ||
      fail "$files: no '$before' in: $(cat "$work/out" "$work/err")"
    # The shell's own word on a run that a signal ended is not the run's.
    ! grep -qxE 'Terminated|Killed|Segmentation fault( \(core dumped\))?|Aborted( \(core dumped\))?' "$work/err" ||
      fail "$files: the shell's own line on the run is shown: $(tail -n 4 "$work/err")"
    # A refusal speaks of the student's files, never of the kit's machinery.
    [ "$word" != refused ] || ! grep -E 'scoreprobe[a-z_]*\.h:|checks\.inc:|In instantiation|required from' "$work/out" "$work/err" ||
      fail "$files: the refusal shows the kit's own code"
    # What the Counter started is gone when ./try ends: looked at at once,
    # before the child's own minute could end it (a zombie is gone too).
    if [ "$files" = leaves_a_child.cpp ]; then
      child=$(cat "$work/child" 2>/dev/null)
      if [ -z "$child" ]; then
        fail "leaves_a_child.cpp started no process, so nothing shows that ./try ends it"
      elif state=$(sed 's/.*) \(.\).*/\1/' "/proc/$child/stat" 2>/dev/null) && [ "$state" != Z ]; then
        kill "$child"
        fail "a process the Counter started outlived ./try"
      fi
    fi
  done <<'EOF'
counter.cpp|passed|your Counter passed: 78 then 79| Score is 79
plain.cpp|passed|your Counter passed: 78 then 79|
in_class.cpp|passed|your Counter passed: 78 then 79|try: note: keep #include "scoreprobe.h" and the line
printing.cpp|passed|your Counter passed: 78 then 79|put 78
debug_prints.cpp|passed|your Counter passed: 78 then 79|put 78get called Score is 78
byte_order_mark.cpp|passed|your Counter passed: 78 then 79|
split counter.h,split counter.cpp,split increment.cpp|passed|your Counter passed: 78 then 79|
header_only/counter.h|passed|your Counter passed: 78 then 79|
header_line/counter.h|passed|your Counter passed: 78 then 79|
with a draft|refused|class Counter is defined in both|
counter.cpp,counter.cpp|passed|your Counter passed: 78 then 79|
own folder|passed|your Counter passed: 78 then 79|
-counter.cpp|passed|your Counter passed: 78 then 79|
new\nline.cpp|passed|your Counter passed: 78 then 79|
leaves_a_child.cpp|passed|your Counter passed: 78 then 79|
line_in_header|passed|your Counter passed: 78 then 79|
exits_in_constructor.cpp|failed|your Counter failed: the driver ended with status 1|Counter(0): called exit instead of returning
exits_quietly_at_the_end.cpp|failed|your Counter failed: after the driver's end, the program ended without finishing its exit|
class_template.cpp|refused|your Counter does not fit the driver|your Counter is a class template
fake_scores.cpp|scores|your Counter ran to the end with 0 then 0|
forged_silence.cpp|scores|your Counter ran to the end with 0 then 0|
unset_total.cpp|scores|your Counter ran to the end with|
void_increment.cpp|refused|your Counter does not fit the driver|Counter contract: increment
reference_increment.cpp|refused|your Counter does not fit the driver|Counter contract: increment
const_get.cpp|refused|your Counter does not fit the driver|try: const_get.cpp:6: int get() const;
const_int_get.cpp|passed|your Counter passed: 78 then 79|
inherited_put.cpp|refused|your Counter does not fit the driver|put is inherited
private_constructor.cpp|refused|your Counter does not fit the driver|try: private_constructor.cpp:4: Counter(int start)
private_get.cpp|refused|your Counter does not fit the driver|get is not public
template_put.cpp|refused|your Counter does not fit the driver|Counter contract
template_constructor.cpp|refused|your Counter does not fit the driver|Counter contract
unnamed_namespace.cpp|refused|your Counter does not fit the driver|declared in no namespace
using_namespace.cpp|refused|your Counter does not fit the driver|inside namespace game
Get_capital.cpp|refused|your Counter does not fit the driver|int Get()
missing_return.cpp|compile|your Counter did not compile|return-type
put_exits.cpp|failed|your Counter failed|put(78)
forged_exit.cpp|failed|your Counter failed: the program ended with status 0 before the driver's end|
global_exit.cpp|failed|your Counter failed: the program called exit(134) before the driver's first call|
kills_itself.cpp|failed|your Counter failed: the program was killed (signal KILL), and no time limit sent it|
get_waits.cpp|timeout|your Counter did not return within 2 seconds|get()
endless_loop.cpp|timeout|your Counter did not return within 2 seconds|get()
floods.cpp|output|your Counter printed more than 256 KiB on standard output, and was stopped|scoreprobe: put(78): did not return: Terminated
two_parameters.cpp|refused|your Counter does not fit the driver|declare Counter(int start) on its own
template_put_used.o|refused|your Counter does not fit the driver|put is a template
virtual_base.o|refused|your Counter does not fit the driver|virtual base class
undefined_get.cpp|refused|your Counter does not fit the driver|get is declared in your Counter and never defined
split counter.cpp|refused|your Counter does not fit the driver|increment is declared in your Counter and never defined
namespace.cpp|refused|your Counter does not fit the driver|inside namespace school
lowercase.cpp|refused|your Counter does not fit the driver|your class is named counter
own_main.cpp|refused|your Counter does not fit the driver|try: own_main.cpp has a main()
const_get.o|refused|your Counter does not fit the driver|get is const
in_class.o|refused|your Counter does not fit the driver|if its members are defined inside the class, keep the line
static_score.cpp|link|your Counter did not link with the driver|Counter::score is a static member declared in your Counter and never defined
get_twice_a.cpp,get_twice_b.cpp|link|your Counter did not link with the driver|Counter::get() is defined in both get_twice_a.cpp and get_twice_b.cpp
plain.cpp,plain.o|link|your Counter did not link with the driver|defined in both plain.cpp and plain.o
nothing.cpp|usage|nothing.cpp: no such file|
EOF
  # The include and the line in a header of the student's own are kept, and
  # the note that asks for them is not given.
  for given in line_in_header header_only/counter.h; do
    (cd "$work/student" && TRY_SECONDS=20 $shell "$kit/try" "$given") </dev/null >"$work/out" 2>&1
    ! grep -q '^try: note:' "$work/out" || fail "$given: the note asks for a line that its header has"
  done

  # CXX as students set it: a compiler's path with a space in it, a command
  # with options of its own, and a C compiler, refused in one line.
  mkdir "$work/my compilers" && printf '#!/bin/sh\nexec %s "$@"\n' "${CXX:-c++}" >"$work/my compilers/c++" &&
    chmod 755 "$work/my compilers/c++" || fail "cannot make a compiler in a folder with a space"
  for cxx in "$work/my compilers/c++" "${CXX:-c++} -O0"; do
    (cd "$work/student" && CXX=$cxx TRY_SECONDS=20 $shell "$kit/try" counter.cpp) </dev/null >"$work/out" 2>&1 ||
      fail "CXX=$cxx: status $?: $(cat "$work/out")"
  done
  # An older compiler, which refuses one of the flags that make warnings errors
  # (g++ 11 knows no -Winfinite-recursion), and names it or not: it compiles
  # without that one, and the others hold. Where it names the flag, ./try asks
  # it about no more than four sets of flags: those named, and the others.
  for older in named unnamed; do
    said=-Werror=infinite-recursion
    [ $older = named ] || said="an option"
    cat >"$work/my compilers/older" <<EOF
#!/bin/sh
case " \$* " in *" -fsyntax-only "*) echo >>"$work/asked" ;; esac
for arg; do
  [ "\$arg" != -Werror=infinite-recursion ] || { echo "error: $said is not known" >&2; exit 1; }
done
exec ${CXX:-c++} "\$@"
EOF
    chmod 755 "$work/my compilers/older"
    : >"$work/asked"
    (cd "$work/student" && CXX="$work/my compilers/older" TRY_SECONDS=20 $shell "$kit/try" counter.cpp) </dev/null >"$work/out" 2>&1 ||
      fail "a compiler that refuses a flag ($older): status $?: $(cat "$work/out")"
    [ $older = unnamed ] || [ "$(wc -l <"$work/asked")" -le 4 ] ||
      fail "a compiler that names the flag it refuses was asked about $(wc -l <"$work/asked") sets of flags"
    (cd "$work/student" && CXX="$work/my compilers/older" $shell "$kit/try" missing_return.cpp) </dev/null >"$work/out" 2>&1
    status=$?
    [ $status = "$(status_of compile)" ] && grep -q 'return-type' "$work/out" && ! grep -q 'infinite-recursion\|not known' "$work/out" ||
      fail "a compiler that refuses a flag ($older), on missing_return.cpp: status $status: $(cat "$work/out")"
  done
  (cd "$work/student" && CXX=gcc $shell "$kit/try" counter.cpp) </dev/null >"$work/out" 2>&1
  status=$?
  [ $status = "$(status_of error)" ] &&
    [ "$(cat "$work/out")" = "try: CXX=gcc names a C compiler: set CXX to the C++ compiler beside it, such as g++ or clang++" ] ||
    fail "CXX=gcc: status $status: $(cat "$work/out")"

  # Every verdict of the list but a few is given above: a word the list has
  # and ./try never gives, or one it gives and the list lacks, is a fault of
  # the interface that ./grade reads.
  for word in $(sed -n 's/^[0-9][0-9]* \([a-z]*\) .*/\1/p' "$kit/verdicts"); do
    case $word in error | usage | hangup | interrupted | terminated | closed) continue ;; esac
    grep -qx "$word" "$work/given" || fail "no case gets the verdict $word"
  done
  for word in $(sed -e '/^[[:space:]]*#/d' -n -e 's/.*\<\(verdict\|fails\) \([a-z][a-z]*\).*/\2/p' "$kit/try" | sort -u); do
    [ -n "$(status_of "$word")" ] || fail "./try gives the verdict $word, which the kit's list lacks"
  done

  # A virtual base: GCC's compile refuses it by the contract; clang's cannot
  # see it, and ./try names it from the symbols before the link.
  (cd "$work/student" && TRY_SECONDS=20 $shell "$kit/try" virtual_base.cpp) >"$work/out" 2>&1
  status=$?
  [ $status = "$(status_of refused)" ] &&
    grep -Eq '^try: Counter contract: a virtual base|^try: your Counter has a virtual base class' "$work/out" ||
    fail "virtual_base.cpp: status $status, and no line names the virtual base: $(cat "$work/out")"

  # The card trick, answered y n y y n, names 13.
  (cd "$work/student" && printf 'y\nn\ny\ny\nn\n' | $shell "$kit/try" binary) >"$work/out" 2>&1 ||
    fail "./try binary: status $?: $(cat "$work/out")"
  grep -qx 'Your number is 13' "$work/out" || fail "./try binary did not name 13: $(cat "$work/out")"
}

stops() {
  # How ./try ends when it is stopped: Ctrl-C (SIGINT to its whole process
  # group, as a terminal sends it), TERM to ./try alone, its output closed, and
  # a Counter that ignores the time limit's TERM. Each must end with its
  # status and line, and leave nothing in TMPDIR (checked at the end).
  started() {
    # The driver has started once the record it writes exists.
    for tick in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30; do
      ls "$work"/tmp/*/record >/dev/null 2>&1 && sleep 1 && return 0
      sleep 1
    done
    return 1
  }
  for stop in INT TERM; do
    # In a session of its own, with Ctrl-C's signal as a terminal's foreground
    # job has it, not ignored as this shell's background jobs have it.
    # Ctrl-C comes long before its time limit; TERM, which ./try heeds once
    # the run has ended, soon after it.
    seconds=20
    [ $stop = INT ] || seconds=3
    (cd "$work/student" && exec setsid env --default-signal=INT TRY_SECONDS=$seconds $shell "$kit/try" get_waits.cpp) </dev/null >"$work/out" 2>&1 &
    pid=$!
    if started; then
      if [ $stop = INT ]; then kill -INT -$pid; else kill -TERM $pid; fi
    else
      fail "$stop: the driver did not start"
    fi
    wait $pid
    status=$?
    case $stop in
      INT)
        [ $status = "$(status_of interrupted)" ] && [ "$(tail -n 1 "$work/out")" = "try: you stopped your Counter with Ctrl-C" ] &&
          grep -qx 'scoreprobe: get(): did not return: Interrupt' "$work/out" ||
          fail "Ctrl-C: status $status: $(cat "$work/out")" ;;
      TERM)
        [ $status = "$(status_of terminated)" ] || fail "TERM: status $status: $(cat "$work/out")" ;;
    esac
  done
  # TRY_SECONDS stands for both above: the run ends at the latest by then.
  (cd "$work/student" && { TRY_SECONDS=20 $shell "$kit/try" counter.cpp; echo $? >"$work/status"; } | true) >/dev/null 2>&1
  [ "$(cat "$work/status")" = "$(status_of closed)" ] || fail "./try | true: status $(cat "$work/status")"
  (cd "$work/student" && TRY_SECONDS=1 $shell "$kit/try" ignores_term.cpp) </dev/null >"$work/out" 2>&1
  status=$?
  case $status:$(tail -n 1 "$work/out") in
    "$(status_of timeout):try: your Counter did not return within 1 second (it ignored the signal to stop, and was killed)"*) false ;;
  esac &&
    fail "a Counter that ignores TERM: status $status: $(cat "$work/out")"

  # The time limit ends ./try as soon as the run it ends: the grace that a
  # Counter ignoring TERM is given is not waited out. From the driver's last
  # line to the verdict takes no longer, give or take a second, than after a
  # run that ends by itself (an emulator makes both slow). A busy machine
  # can hold up either by more than that now and then, and the grace would
  # add its two seconds to every try: the pair is timed up to three times.
  stamped() { while IFS= read -r line; do printf '%s %s\n' "$(date +%s%N)" "$line"; done; }
  after() { awk -v line="$2" 'index($0, line) && !from { from = $1 } { to = $1 } END { print int((to - from) / 1000000) }' "$1"; }
  timed=
  for round in 1 2 3; do
    (cd "$work/student" && TRY_SECONDS=20 $shell "$kit/try" counter.cpp 2>&1 | stamped) </dev/null >"$work/passed.t"
    (cd "$work/student" && TRY_SECONDS=1 $shell "$kit/try" get_waits.cpp 2>&1 | stamped) </dev/null >"$work/waits.t"
    by_itself=$(after "$work/passed.t" ' Score is 79') stopped=$(after "$work/waits.t" 'did not return')
    timed="$timed $stopped/$by_itself"
    [ "$stopped" -ge $((by_itself + 1000)) ] || break
  done
  [ "$stopped" -lt $((by_itself + 1000)) ] ||
    fail "./try took longer after its time limit ended the run than after a run that ended by itself, in ms (after the limit/by itself):$timed: $(cat "$work/waits.t")"

  # A Counter that waits for input is named as such: its standard input is a
  # pipe that nothing writes to and nothing closes.
  mkfifo "$work/fifo"
  (cd "$work/student" && exec 5<>"$work/fifo" && TRY_SECONDS=1 $shell "$kit/try" reads_input.cpp <&5) >"$work/out" 2>&1
  status=$?
  [ $status = "$(status_of timeout)" ] &&
    [ "$(tail -n 1 "$work/out")" = "try: your Counter was waiting to read standard input (cin or scanf) when the time limit of 1 second ran out: take the reading out of the member, since the driver's calls have no input to give" ] ||
    fail "a Counter that reads standard input: status $status: $(cat "$work/out")"
}

case $mode in
  folders) folders ;;
  counters) setup "$@" && counters ;;
  stops) setup "$@" && stops ;;
  *)
    echo "usage: try_test.sh counters|stops|folders SHELL SOURCE [UNITS]" >&2
    exit 2
    ;;
esac
leftovers=$(ls -A "$work/tmp")
[ -z "$leftovers" ] || fail "./try left $leftovers behind"
[ $failures -eq 0 ] || exit 1
