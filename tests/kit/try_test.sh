#!/bin/sh
# Runs the kit's ./try as a student does, under the shell named:
#   try_test.sh counters SHELL SOURCE UNITS   the Counters of counters/, each
#       with the verdict and status it must get, and the card trick;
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
cp "$source/package/kit/try" "$source/linkage/scoreprobe.h" "$kit/"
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

counters() {
  units=$4
  folder=$(mkdir "$kit/x86_64-linux-gnu" "$kit/aarch64-linux-gnu" "$kit/arm-linux-gnueabihf" \
    "$kit/i686-linux-gnu" "$kit/riscv64-linux-gnu" && $shell "$kit/try" --folder) ||
    { fail "no folder for ${CXX:-c++}"; return; }
  cp "$units/scoreprobe.o" "$units/binary.o" "$kit/$folder/"
  # The student's files are copied beside each other, away from the kit.
  mkdir "$work/student"
  cp "$source/tests/kit/counters/"* "$source/package/kit/counter.cpp" "$work/student/"

  # Units a student compiled alone meet no contract check: their symbols are
  # the only net.
  for unit in const_get in_class plain template_put_used virtual_base; do
    (cd "$work/student" && ${CXX:-c++} -std=c++20 -c $unit.cpp -o $unit.o) || fail "$unit.cpp does not compile"
  done

  # files (comma-separated) | status | the verdict, last | a line before it
  # (empty for none). A hang is given two seconds.
  while IFS='|' read -r files expected verdict before; do
    IFS=,
    set -- $files
    IFS=' '
    (cd "$work/student" && TRY_SECONDS=2 $shell "$kit/try" "$@") >"$work/out" 2>&1
    status=$?
    last=$(tail -n 1 "$work/out")
    case $status:$last in
      "$expected:try: $verdict"*) ;;
      *) fail "$files: status $status and verdict '$last', not $expected and 'try: $verdict...'" ;;
    esac
    [ -z "$before" ] || grep -qF -- "$before" "$work/out" || fail "$files: no '$before' in: $(cat "$work/out")"
  done <<'EOF'
counter.cpp|0|your Counter passed: 78 then 79| Score is 79
plain.cpp|0|your Counter passed: 78 then 79|
in_class.cpp|0|your Counter passed: 78 then 79|try: note: keep #include "scoreprobe.h" and the line
printing.cpp|0|your Counter passed: 78 then 79|put 78
split counter.h,split counter.cpp,split increment.cpp|0|your Counter passed: 78 then 79|
void_increment.cpp|1|your Counter did not compile|Counter contract: increment
reference_increment.cpp|1|your Counter did not compile|Counter contract: increment
missing_return.cpp|1|your Counter did not compile|return-type
const_get.cpp|1|your Counter did not compile|Counter contract: get
private_get.cpp|1|your Counter did not compile|private
put_exits.cpp|1|your Counter failed|put(78)
fake_scores.cpp|1|your Counter failed: it printed lines of its own that read like the driver's|
get_waits.cpp|1|your Counter did not return within 2 seconds|get()
two_parameters.cpp|1|your Counter does not fit the driver|declare Counter(int start) on its own
template_put.cpp|1|your Counter did not compile|Counter contract
template_constructor.cpp|1|your Counter did not compile|Counter contract
template_put_used.o|1|your Counter does not fit the driver|put is a template
virtual_base.o|1|your Counter does not fit the driver|virtual base class
undefined_get.cpp|1|your Counter does not fit the driver|get is declared in your Counter and never defined
split counter.cpp|1|your Counter does not fit the driver|increment is declared in your Counter and never defined
namespace.cpp|1|your Counter does not fit the driver|inside namespace school
unnamed_namespace.cpp|1|your Counter did not compile|declared in no namespace
lowercase.cpp|1|your Counter does not fit the driver|your class is named counter
own_main.cpp|1|your Counter does not fit the driver|has a main()
const_get.o|1|your Counter does not fit the driver|get is const
in_class.o|1|your Counter does not fit the driver|if its members are defined inside the class, keep the line
plain.cpp,plain.o|1|your Counter did not link with the driver|multiple definition
EOF

  # A virtual base: GCC's compile refuses it by the contract; clang's cannot
  # see it, and ./try names it from the symbols before the link.
  (cd "$work/student" && TRY_SECONDS=2 $shell "$kit/try" virtual_base.cpp) >"$work/out" 2>&1
  status=$?
  [ $status = 1 ] && grep -Eq 'Counter contract: a virtual base|^try: your Counter has a virtual base class' "$work/out" ||
    fail "virtual_base.cpp: status $status, and no line names the virtual base: $(cat "$work/out")"

  # The card trick, answered y n y y n, names 13.
  (cd "$work/student" && printf 'y\nn\ny\ny\nn\n' | $shell "$kit/try" binary) >"$work/out" 2>&1 ||
    fail "./try binary: status $?: $(cat "$work/out")"
  grep -qx 'Your number is 13' "$work/out" || fail "./try binary did not name 13: $(cat "$work/out")"
}

case $mode in
  folders) folders ;;
  counters) counters "$@" ;;
  *)
    echo "usage: try_test.sh counters|folders SHELL SOURCE [UNITS]" >&2
    exit 2
    ;;
esac
leftovers=$(ls -A "$work/tmp")
[ -z "$leftovers" ] || fail "./try left $leftovers behind"
[ $failures -eq 0 ] || exit 1
