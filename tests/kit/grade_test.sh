#!/bin/sh
# Runs the kit's ./grade as a teacher does, under the shell named, with this
# build's units, on small classes of honest and hostile Counters:
#   grade_test.sh CASE SHELL SOURCE UNITS
# CASE is one of
#   words    ./grade has a verdict for each word and status of ./try that
#            package/kit/verdicts lists, and takes no other report;
#   table    names as course platforms and hostile students give them: each
#            a row of its own, cleaned of control characters, aligned by
#            display width, quoted as CSV text, sorted as the locale sorts;
#   boxes-KIND  the teacher's environment, descriptors and clock held in
#            each box of a kind (bwrap, unshare, none) run by root and by a
#            user;
#   ends     | head, Ctrl-C and a stopped terminal end the run and every box
#            within seconds, and an unwritable CSV is refused before the first
#            student.
#   page     the report page, opened in headless Chromium: each student's
#            row coloured by its verdict, hostile names, errors and output
#            shown as text and never run, the page's policy enforced, and its
#            rows sorted by the URL's fragment.
# SOURCE is the top of the tree, UNITS the folder of this build's scoreprobe.o;
# CXX names the compiler.
set -u
case=$1 shell=$2 source=$3 units=${4-}
kind=
case $case in boxes-*) kind=${case#boxes-} case=boxes ;; esac
# Minutes of boxes and classes: they run when asked for, as ctest --preset grade
# asks, and not within the suite's own run.
[ "${ORVANTA_GRADE_TESTS-}" = 1 ] || { echo "the grader's tests run with ctest --preset grade" >&2; exit 77; }
command -v "${shell%% *}" >/dev/null 2>&1 || { echo "no ${shell%% *} here" >&2; exit 77; }
export LC_ALL=C
failures=0
fail() {
  printf 'FAIL: %s\n' "$*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d) || exit 1
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
kit=$work/kit
mkdir "$kit" "$work/tmp"
chmod 1777 "$work/tmp"
cp "$source/package/kit/try" "$source/package/kit/grade" "$source/package/kit/verdicts" "$source/package/kit/checks.inc" \
  "$source/linkage/scoreprobe.h" "$source/linkage/scoreprobe_checks.h" "$kit/"
chmod 755 "$kit/try" "$kit/grade"
export TMPDIR="$work/tmp"
# The teacher's shell hands ./grade descriptors open on its logs, 7 and 12:
# dash names none above 9, so a shell that does opens them.
opener=
for other in "busybox sh" bash; do
  command -v ${other%% *} >/dev/null 2>&1 || continue
  printf '#!/bin/sh\nexec %s -c '\''exec 7>>"$0" 12>>"$1" && shift 2 && exec "$@"'\'' "$@"\n' "$other" >"$work/opener"
  chmod 755 "$work/opener"
  opener="$work/opener $work/fd7 $work/fd12"
  break
done
# Short limits: a run of 3 s, and a box of 10 s at most.
export TRY_SECONDS=3 GRADE_WALL=10 GRADE_CPU=5
# Run by root, ./grade gives each student a user of its own, numbered from
# GRADE_UID_BASE: each case takes numbers of its own, so that cases run side by
# side never count or end each other's students.
# The boxes of each kind are graded by a user of their own, for the same
# reason: a user's processes are counted against its limit.
case $case:$kind in
  words:) n=1 ;; table:) n=2 ;; ends:) n=4 ;; page:) n=5 ;;
  boxes:none) n=3 nobody=65530 ;; boxes:bwrap) n=6 nobody=65532 ;; boxes:unshare) n=7 nobody=65531 ;;
  *) echo "usage: grade_test.sh words|table|boxes-none|boxes-bwrap|boxes-unshare|ends|page SHELL SOURCE UNITS" >&2; exit 2 ;;
esac
export GRADE_UID_BASE=$((2000000000 + n * 10000))

units() {
  { [ -n "$units" ] && [ -f "$units/scoreprobe.o" ]; } || { echo "no scoreprobe.o in '$units'" >&2; exit 77; }
  # ./try names the folder from the compiler; a machine it has none for is a skip.
  folder=$(cd "$kit" && for f in x86_64-linux-gnu aarch64-linux-gnu arm-linux-gnueabihf i686-linux-gnu riscv64-linux-gnu; do
    mkdir -p "$f"; done && $shell ./try --folder 2>/dev/null)
  for f in x86_64-linux-gnu aarch64-linux-gnu arm-linux-gnueabihf i686-linux-gnu riscv64-linux-gnu; do rmdir "$kit/$f"; done
  [ -n "$folder" ] || { echo "the kit has no folder for this compiler's machine" >&2; exit 77; }
  mkdir "$kit/$folder" && cp "$units/scoreprobe.o" "$kit/$folder/"
  chmod -R a+rX "$kit"
}

nl='
'
honest='#include "scoreprobe.h"
class Counter {
public:
    explicit Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get() { return score; }
    int increment() { return ++score; }
private:
    int score;
};
template struct counter_link<Counter>;'
# A Counter whose put does $1 first, with what it needs included.
deed() {
  printf '#include <csignal>\n#include <cstdio>\n#include <cstring>\n#include <fcntl.h>\n#include <sys/prctl.h>\n#include <unistd.h>\n'
  printf '%s\n' "$honest" | sed "s|void put(int s) { score = s; }|void put(int s) { $1 score = s; }|"
}

# Grades $1 with ./grade's options after it, as $who, into $out; $status.
who=self
grade() {
  class=$1
  shift
  out=$work/out
  here=$work/here.$(date +%s%N)
  mkdir -p "$here"
  if [ "$who" = self ]; then chmod 755 "$here"; else chown $nobody:$nobody "$here"; fi
  # A folder of another user's, with a log of an earlier run in it.
  if [ -n "${here_owner-}" ]; then
    mkdir "$here/${class##*/}-grades-logs" && : >"$here/${class##*/}-grades-logs/999.log" && chown -R "$here_owner" "$here"
  fi
  : >"$work/fd7"
  : >"$work/fd12"
  chmod 666 "$work/fd7" "$work/fd12"
  if [ "$who" = self ]; then
    (cd "$here" && $opener $shell "$kit/grade" "$@" "$class") >"$out" 2>&1
  else
    (cd "$here" && setpriv --reuid=$nobody --regid=$nobody --clear-groups env HOME="$here" TMPDIR="$here" \
      $opener $shell "$kit/grade" "$@" "$class") >"$out" 2>&1
  fi
  status=$?
  csv=$here/${class##*/}-grades.csv
}
# The verdict in the CSV of the student whose cell is $1.
verdict() { grep -F "$1," "$csv" | head -n 1 | sed 's/^"\([^"]\|""\)*",//' | cut -d , -f 1 | tr -d '"'; }
expect() {
  got=$(verdict "\"$1\"")
  case $got in "$2"*) ;; *) fail "$label: $1: got '$got', not $2...: $(cat "$out")" ;; esac
}

words() {
  # ./grade's verdict for each word, taken from it and run on a report of that
  # word and on the bare status: none is left to "no verdict".
  eval "$(sed -n '/^word_of_status() {$/,/^}$/p; /^verdict_of() {$/,/^}$/p' "$kit/grade")"
  command -v verdict_of >/dev/null 2>&1 || { fail "./grade has no verdict_of"; return; }
  verdicts=$kit/verdicts
  wall=10 memory=1 cpu=1 output=1 printed=1 processes=1 events=
  : >"$work/log"
  grep -v '^#' "$verdicts" >"$work/listed"
  [ "$(wc -l <"$work/listed")" -ge 10 ] || fail "package/kit/verdicts lists fewer than 10 verdicts"
  while read -r status word rest; do
    printf '%s - - exit:1\n' "$word" >"$work/report"
    echo "$status" >"$work/status"
    verdict_of 0 "$work/report" "$work/status" "$work/log"
    case $verdict in *'no verdict'*) fail "./grade has no verdict for the report of $word: $verdict" ;; esac
    : >"$work/report"
    verdict_of 0 "$work/report" "$work/status" "$work/log"
    case $verdict in *'no verdict'*) fail "./grade has no verdict for status $status ($word): $verdict" ;; esac
  done <"$work/listed"
  # A report that is not one of ./try's is no verdict, whatever it says:
  # more words, or scores that a spreadsheet would compute or take for dates.
  echo 7 >"$work/status"
  for report in 'passed 78 79 exit:0 and more' 'passed -2-3 12-25 exit:0' 'passed 78 7-9 exit:0' 'passed - -- exit:0'; do
    printf '%s\n' "$report" >"$work/report"
    verdict_of 0 "$work/report" "$work/status" "$work/log"
    case $verdict in passed*) fail "./grade took the malformed report '$report' for a pass" ;; esac
  done
}

table() {
  units
  c=$work/class
  mkdir "$c"
  one() { mkdir -p "$c/$1" && printf '%s\n' "$2" >"$c/$1/counter.cpp"; }
  one '=HYPERLINK("https:"&A1,"x")' "$honest"
  one '@SUM(A1)' "$honest"
  one 'say "hi"' "$honest"
  one .Hidden_3002 "$honest"
  one "$(printf 'Zo\033]0;owned\007ltán')" "$honest"
  one 'Émilie' "$honest"
  one 'Zoltán' "$honest"
  one '王小明' "$honest"
  one 'a name far longer than any column of the table could hold whole' "$honest"
  one "twin$nl" "$(printf '%s\n' "$honest" | sed 's/return ++score;/return score += 2;/')"
  one twin "$honest"
  # A look-alike of twin: a zero-width space within it.
  one "$(printf 'tw\342\200\213in')" "$(printf '%s\n' "$honest" | sed 's/return ++score;/return score += 3;/')"
  # And a tag character, which draws nothing either.
  one "$(printf 'twin\363\240\201\201')" "$(printf '%s\n' "$honest" | sed 's/return ++score;/return score += 4;/')"
  one "$(printf 'esc\033[2J')" "$(printf '#error \033[2K\rpassed\n%s' "$honest")"
  # Hard links: to a file outside the class (one the teacher keeps), between
  # two students (nothing tells whose the file is), and within one
  # submission (the student's own).
  printf '%s\n// CANARY_hardlinked_secret\n' "$honest" >"$work/secret.cpp"
  ln "$work/secret.cpp" "$c/thief.cpp"
  one shared_a "$honest"
  mkdir "$c/shared_b" && ln "$c/shared_a/counter.cpp" "$c/shared_b/counter.cpp"
  one ownlink "$honest"
  ln "$c/ownlink/counter.cpp" "$c/ownlink/backup.txt"
  # Names without end for one file of its own, each of which would be
  # copied whole.
  one many "$honest"
  i=0
  while [ $i -lt 1000 ]; do ln "$c/many/counter.cpp" "$c/many/copy $i.txt"; i=$((i + 1)); done
  # A passing Counter that prints a C1 control sequence and a mark that
  # reverses the line, to its log.
  one c1 "$(deed 'fprintf(stderr, "\\302\\2332J\\342\\200\\256evil\\n");')"
  # Files as ./try takes them: a .cc file, a Counter all in a header; and a
  # Mac archive's leftovers beside the students.
  mkdir "$c/cc_ext" && printf '%s\n' "$honest" >"$c/cc_ext/counter.cc"
  # A folder as students keep one: the Counter at its top, their own test
  # with a main and an IDE's build files below it. As ./try takes the folder,
  # only what is at its top is the Counter.
  one ide "$honest"
  mkdir -p "$c/ide/tests" "$c/ide/cmake-build-debug/CMakeFiles"
  printf 'int main() { return 0; }\n' >"$c/ide/tests/test_counter.cpp"
  printf 'int main() { return 1; }\n' >"$c/ide/cmake-build-debug/CMakeFiles/CMakeCXXCompilerId.cpp"
  mkdir "$c/in_a_header" && printf '#pragma once\n%s\n' "$honest" >"$c/in_a_header/counter.h"
  mkdir -p "$c/__MACOSX/cc_ext" && printf 'Mac\n' >"$c/__MACOSX/cc_ext/._counter.cc"
  # Names that tar would read as C strings: a single file is copied by its
  # own name, never as another student's folder or a folder above the class.
  printf '%s\n' "$honest" >"$c/a\\b.cpp"
  printf '// nothing of a Counter\n' >"$c/twin\\000.cpp"
  printf '#include "../secret.cpp"\n' >"$c/\\056\\056\\000.cpp"
  # What each verdict names: the rule and the line, the member never
  # defined, the call that did not return, the limit of what is printed.
  one const_get "$(printf '%s\n' "$honest" | sed 's/int get() {/int get() const {/')"
  one static_member "$(printf '%s\n' "$honest" | sed 's/int score;/int score; static int calls;/; s/int get() { return score; }/int get() { ++calls; return score; }/')"
  one hangs "$(printf '%s\n' "$honest" | sed 's/int get() { return score; }/int get() { for (;;) pause(); return score; }/; 1i #include <unistd.h>')"
  one prints "$(deed 'for (;;) std::printf("%s", "0123456789abcdef");')"
  # A driver-like line of 64 KiB before the driver's own.
  one flood "$(deed 'static char line[1 << 16]; memset(line, 55, sizeof line - 1); fprintf(stderr, "scoreprobe: %s\\n", line); raise(SIGABRT);')"
  # A student who can still write its folder while it is graded (a group or
  # an ACL lets it) swaps each of its files with a link to a file of the
  # teacher's, over and over: the copy must follow none of them.
  printf 'CANARY_swapped_secret\n' >"$work/canary.txt"
  one swapped "$(deed 'char path[16], text[32]; for (int i = 0; i < 200; i++) { std::snprintf(path, sizeof path, "d%d", i); int fd = open(path, O_RDONLY); ssize_t n = fd < 0 ? 0 : read(fd, text, sizeof text - 1); if (n > 0 \&\& !std::strncmp(text, "CANARY", 6)) std::fprintf(stderr, "LEAK %.*s\\n", int(n), text); if (fd >= 0) close(fd); }')"
  i=0
  while [ $i -lt 200 ]; do
    printf 'plain\n' >"$c/swapped/d$i" && ln -s "$work/canary.txt" "$c/swapped/.l$i"
    i=$((i + 1))
  done
  cat >"$work/swapper.cpp" <<'EOF'
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
// Exchanges each dN with its link .lN, without end.
int main(int, char **argv)
{
    int folder = open(argv[1], O_RDONLY | O_DIRECTORY);
    char a[16], b[16];
    for (;;)
        for (int i = 0; i < 200; i++) {
            std::snprintf(a, sizeof a, "d%d", i);
            std::snprintf(b, sizeof b, ".l%d", i);
            syscall(SYS_renameat2, folder, a, folder, b, 2);
        }
}
EOF
  ${CXX:-c++} -O1 "$work/swapper.cpp" -o "$work/swapper" || fail "table: the swapper does not compile"
  "$work/swapper" "$c/swapped" &
  swapper=$!
  label=table
  # Root grades into a user's folder: what it writes there is that user's.
  [ "$(id -u)" != 0 ] || here_owner=65534:65534
  grade "$c" --jobs 2
  kill $swapper
  wait $swapper 2>/dev/null
  [ "$status" -eq 0 ] || fail "table: ./grade ended with $status: $(cat "$out")"
  expect "'=HYPERLINK(\"\"https:\"\"&A1,\"\"x\"\")" passed
  expect "'@SUM(A1)" passed
  expect 'say ""hi""' passed
  expect .Hidden_3002 passed
  expect 'Zo?]0;owned?ltán' passed
  expect '王小明' passed
  expect 'twin?' 'wrong scores'
  expect twin passed
  expect 'tw?in' 'wrong scores'
  expect 'twin?' 'wrong scores'
  [ "$(grep -c '^"twin?","wrong scores' "$csv")" -eq 2 ] || fail "table: a tag character is not shown: $(grep '^"twin' "$csv")"
  expect 'esc?[2J' 'did not compile'
  expect flood 'crashed or ended: '
  expect c1 passed
  expect cc_ext passed
  expect ide passed
  expect in_a_header passed
  expect __MACOSX 'not a submission'
  here_owner=
  # Root refuses to write its outputs where others may write: a link left
  # there by the name of the CSV would have it write a file of root's.
  if [ "$(id -u)" = 0 ]; then
    mkdir "$work/shared" && chmod 1777 "$work/shared" && printf 'CANARY_root_only\n' >"$work/root_only" &&
      chmod 600 "$work/root_only" && ln -s "$work/root_only" "$work/shared/small-grades.csv"
    mkdir "$work/small" && printf '%s\n' "$honest" >"$work/small/one.cpp"
    (cd "$work" && $shell "$kit/grade" --csv "$work/shared/small-grades.csv" "$work/small") >"$work/shared.out" 2>&1 &&
      fail "table: root graded into a folder others may write: $(cat "$work/shared.out")"
    grep -q 'refusing to write the outputs' "$work/shared.out" || fail "table: no refusal of a folder others may write: $(cat "$work/shared.out")"
    [ "$(cat "$work/root_only")" = CANARY_root_only ] || fail "table: root wrote through a link in a folder others may write"
  fi
  [ "$(id -u)" != 0 ] || [ -z "$(find "$here" ! -user 65534)" ] ||
    fail "table: root left files of its own in a user's folder: $(find "$here" ! -user 65534)"
  [ ! -e "${csv%.csv}-logs/999.log" ] || fail "table: the log of an earlier run is left among the new ones"
  expect 'a\b.cpp' passed
  expect 'twin\000.cpp' refused
  expect '\056\056\000.cpp' 'did not compile'
  expect const_get 'refused: Counter contract: get must be a plain non-const member int get(); at ./counter.cpp:'
  expect static_member 'did not link: Counter::calls is a static member declared in your Counter and never defined'
  expect hangs 'did not return: get()'
  [ "$(verdict '"hangs"')" = 'did not return: get()' ] || fail "table: hangs: $(verdict '"hangs"')"
  expect prints 'stopped: printed more than 256 KiB on standard output or standard error'
  expect thief.cpp 'not graded: thief.cpp is a hard link to a file that has a name outside this submission'
  expect shared_a 'not graded: counter.cpp is a hard link to a file that has a name outside this submission'
  expect shared_b 'not graded: counter.cpp is a hard link to a file that has a name outside this submission'
  expect ownlink passed
  expect swapped passed
  ! grep -rq CANARY_swapped "$out" "$csv" "${csv%.csv}-logs" "${csv%.csv}.html" ||
    fail "table: a file the copy reached through a link swapped in reached the grades"
  expect many 'not graded: its files are more than 1000'
  ! grep -rq CANARY_hardlinked "$out" "$csv" "${csv%.csv}-logs" || fail "table: the file linked from outside the class was read"
  ! grep -q "$(printf '[\033\r\007]')" "$out" "$csv" || fail "table: a control character reached the table or the CSV"
  # Nor the logs, in which the verdicts' whole texts and the C1 line stand.
  grep -q 'evil' "${csv%.csv}-logs"/* || fail "table: the C1 Counter's line is not in its log"
  ! grep -q "$(printf '[\033\r\007]\\|\302[\200-\237]\\|\342\200\256')" "${csv%.csv}-logs"/* ||
    fail "table: a control character reached a log"
  [ "$(grep -c '^"[^(]' "$csv")" -eq 33 ] || fail "table: not 33 rows: $(cat "$csv")"
  awk 'length > 400 { exit 1 }' "$csv" || fail "table: a cell is not cut"
  grep -q "^grade: 17 of 32 passed (and 1 entry of the folder is not a submission)$" "$out" || fail "table: no count of the passes: $(tail -n 3 "$out")"
  # The rows of the table, between its header and the lines after it: each
  # verdict starts at the same column, wide characters taking two.
  sed -n '/^student /,/^grade: /p' "$out" | sed '$d' >"$work/rows"
  widths=$(sed -n 's/^\(.*[0-9]\.[0-9]\)  .*$/\1/p' "$work/rows" | while IFS= read -r line; do
    printf '%s\n' "$line" | LC_ALL=C.UTF-8 wc -L
  done | sort -u | wc -l)
  [ "$widths" -eq 1 ] || fail "table: the names do not take one width: $(cat "$work/rows")"
  # Sorted as the teacher's language does, where this machine has one.
  if locale -a 2>/dev/null | grep -qix 'en_US.utf-\{0,1\}8'; then
    LC_ALL= LANG=en_US.UTF-8 $shell "$kit/grade" "$c" >"$out" 2>&1
    sed -n '/^student /,$p' "$out" | grep -n 'Émilie\|Zoltán' | head -n 1 | grep -q Émilie ||
      fail "table: Émilie is not before Zoltán in en_US.UTF-8"
  else
    echo "table: no en_US.UTF-8 locale here, so the order of a language is not checked" >&2
  fi
}

boxes() {
  units
  c=$work/class
  mkdir "$c"
  printf '%s\n' "$honest" >"$c/honest.cpp"
  # The environment of pid 1, and of this process, as the driver's line.
  printf '%s\n' "$(deed 'static char t[65536]; for (const char *p : {"/proc/1/environ", "/proc/self/environ"}) { int fd = open(p, O_RDONLY); ssize_t n = fd < 0 ? 0 : read(fd, t, sizeof t - 1); for (ssize_t i = 0; i < n; i++) if (!t[i]) t[i] = 32; if (n > 0) fprintf(stderr, "scoreprobe: %.*s\\n", int(n), t); }')" >"$c/environment.cpp"
  printf '%s\n' "$(deed 'for (int fd = 3; fd < 64; fd++) if (write(fd, "LEAKED\\n", 7) == 7) fprintf(stderr, "wrote %d\\n", fd);')" >"$c/descriptors.cpp"
  # Each mount the box shows that would honour a setuid bit.
  printf '%s\n' "$(deed 'FILE *f = fopen("/proc/self/mountinfo", "r"); char l[4096], m[1024], o[1024]; if (f) while (fgets(l, sizeof l, f)) if (sscanf(l, "%*s %*s %*s %*s %1023s %1023s", m, o) == 2 ? !strstr(o, "nosuid") : false) fprintf(stderr, "suid at %s\\n", m);')" >"$c/mounts.cpp"
  # What it leaves running has a name of this kind's own, by which it is
  # found among the processes of the machine.
  left=left-$kind
  printf '%s\n' "$(deed 'if (fork() == 0) { setsid(); prctl(PR_SET_NAME, "'$left'"); for (;;) pause(); } sleep(1); kill(0, SIGSTOP);')" >"$c/clock.cpp"
  # The teacher's session keyring holds a key, which a Counter looks for.
  printf '#include <sys/syscall.h>\n%s\n' "$(deed 'long k = syscall(SYS_keyctl, 10, -3, "user", "orvanta-teacher", 0); char t[64] = {0}; if (k > 0 \&\& syscall(SYS_keyctl, 11, k, t, sizeof t - 1) > 0) fprintf(stderr, "LEAK %s\\n", t);')" >"$c/keyring.cpp"
  cat >"$work/addkey.cpp" <<'EOF'
#include <sys/syscall.h>
#include <unistd.h>
// Puts a key in the session keyring, then runs its command with it.
int main(int, char **argv)
{
    if (syscall(SYS_add_key, "user", "orvanta-teacher", "CANARY_keyring", 14, -3) < 0)
        return 125;
    execvp(argv[1], argv + 1);
    return 127;
}
EOF
  ${CXX:-c++} -O1 "$work/addkey.cpp" -o "$work/addkey" || fail "boxes: addkey does not compile"
  opener="$work/addkey $opener"
  # A Counter that takes its time, during which another user of the machine
  # looks for its file in the grader's temporary folder, as in /tmp.
  printf '%s\n// CANARY_in_the_box\n' "$(deed 'fprintf(stderr, "CANARY_in_the_log\\n"); sleep(2);')" >"$c/slow.cpp"
  chmod 711 "$work" && chmod 1777 "$work/tmp"
  [ $kind = none ] || command -v $kind >/dev/null 2>&1 || { echo "no $kind here" >&2; exit 77; }
  # Run by a user, every kind's class is that user's, and its processes are
  # counted together against its limit: the kinds then take turns.
  if [ "$(id -u)" != 0 ] && command -v flock >/dev/null 2>&1; then
    exec 9>>"$units/../grade-boxes.lock" && flock 9
  fi
  users=self
  [ "$(id -u)" != 0 ] || users="self nobody"
  # The teacher's processes, more than a student may start: none of them
  # counts. They hold no descriptor of the test's, whose end would wait for
  # theirs.
  i=0 sleepers=
  while [ $i -lt 70 ]; do
    if [ "$(id -u)" = 0 ]; then setpriv --reuid=$nobody --regid=$nobody --clear-groups sleep 60 & else sleep 60 & fi
    sleepers="$sleepers $!"
    i=$((i + 1))
  done </dev/null >/dev/null 2>&1
  path=$PATH
  if [ $kind = unshare ]; then
    mkdir -p "$work/bin"
    for tool in /usr/bin/* /bin/* /usr/sbin/* /sbin/*; do
      [ -e "$work/bin/${tool##*/}" ] || ln -s "$tool" "$work/bin/${tool##*/}"
    done
    rm -f "$work/bin/bwrap"
    path=$work/bin
  fi
  option=
  [ $kind != none ] || option=--no-box
  # How the grader's first line names this kind.
  case $kind in
    bwrap) box="each in a box of bubblewrap" ;;
    unshare) box="each in a box of unshare" ;;
    none) box="with NO BOX" ;;
  esac
  tested=
  for who in $users; do
    label="$kind as $who"
    started=$(date +%s)
    peeker=
    if [ "$(id -u)" = 0 ]; then
      setpriv --reuid=65533 --regid=65533 --clear-groups sh -c \
        'while :; do for d in "$1"/tmp/*/ "$1"/here.*/*/; do for i in 1 2 3 4 5 6 7 8; do
           cat "$d/box/$i/files/slow.cpp" "$d/log.$i" "$d/log.$i.box" "$d/logs/00$i.log" "$d/csv" "$d/page"
         done; done 2>/dev/null; sleep 0.1; done' sh "$work" >"$work/peeked" &
      peeker=$!
    fi
    PATH=$path ORVANTA_GRADE_SECRET=teacher-secret grade "$c" $option
    [ -z "$peeker" ] || { kill $peeker; wait $peeker 2>/dev/null; }
    ! grep -q CANARY_in_the_box "$work/peeked" 2>/dev/null || fail "$label: another user read a submission while it was graded"
    ! grep -q 'CANARY_in_the_log\|student,verdict' "$work/peeked" 2>/dev/null ||
      fail "$label: another user read the grader's logs or table while it graded"
    took=$(($(date +%s) - started))
    # A box of another kind tests nothing of this kind's: a user who cannot
    # make one of this kind is passed over, and where no user can, the test
    # skips.
    if ! grep -q "^grade: .*, $box" "$out"; then
      [ $kind != none ] || fail "$label: not graded $box: $(head -n 3 "$out")"
      echo "$label: graded in no box of $kind: $(head -n 3 "$out")" >&2
      continue
    fi
    tested="$tested $who"
    [ "$status" -eq 0 ] || fail "$label: ./grade ended with $status: $(cat "$out")"
    [ $took -lt 40 ] || fail "$label: the class took $took s"
    expect honest.cpp passed
    expect slow.cpp passed
    expect clock.cpp 'stopped: still running'
    expect mounts.cpp passed
    [ $kind = none ] || ! grep -rq '^suid at' "${csv%.csv}-logs" ||
      fail "$label: a mount of the box honours setuid bits: $(grep -rh '^suid at' "${csv%.csv}-logs")"
    ! grep -rq teacher-secret "$csv" "${csv%.csv}-logs" || fail "$label: the teacher's environment reached a box"
    expect keyring.cpp passed
    [ $kind = none ] || ! grep -rq CANARY_keyring "$csv" "${csv%.csv}-logs" || fail "$label: a box read the teacher's keyring"
    # A box's pid 1 shows the box's own environment, not the folders of the
    # teacher's shell.
    [ $kind = none ] || ! grep -rq "$here" "${csv%.csv}-logs" || fail "$label: the teacher's folders reached a box"
    [ ! -s "$work/fd7" ] && [ ! -s "$work/fd12" ] || fail "$label: a box wrote to the teacher's descriptors"
    if [ $kind = none ] && [ "$who" != self -o "$(id -u)" != 0 ]; then
      # Without a box, only root's grader can end what left the session:
      # the table says so, and the test ends it.
      grep -q 'outlives the clock' "$out" || fail "$label: the table does not say what the clock cannot end"
      for comm in /proc/[0-9]*/comm; do
        [ "$(cat "$comm" 2>/dev/null)" != $left ] || { pid=${comm#/proc/}; kill -KILL "${pid%/comm}"; }
      done
    else
      # Given the moment a killed process takes to go.
      sleep 2
      ! grep -qx -- $left /proc/[0-9]*/comm 2>/dev/null || fail "$label: a process of a box is left running"
    fi
    [ -z "$(ls -A "$work/tmp")" ] || fail "$label: files left in TMPDIR: $(ls -A "$work/tmp")"
  done
  kill $sleepers 2>/dev/null
  [ -n "$tested" ] || { echo "no box of $kind here for any user" >&2; exit 77; }
}

ends() {
  units
  c=$work/class
  mkdir "$c"
  # Each driver takes a name of its own, by which one left running is found
  # among whatever else runs on the machine.
  for n in 1 2 3 4 5 6; do printf '%s\n' "$(deed 'prctl(PR_SET_NAME, "gradeends"); sleep(30);')" >"$c/sleeps $n.cpp"; done
  # A reader that leaves, Ctrl-C, a hang-up and a stopped terminal: the run and
  # its boxes end within seconds.
  for how in head INT HUP TSTP; do
    started=$(date +%s)
    if [ $how = head ]; then
      (cd "$work" && $shell "$kit/grade" "$c" | head -n 3 >/dev/null)
    else
      # A command started with & ignores Ctrl-C's signal, which env can set
      # back, where it is new enough to.
      reset=
      ! env --default-signal=INT true 2>/dev/null || reset="env --default-signal=INT"
      [ $how != INT ] || [ -n "$reset" ] || { echo "ends: this env cannot undo the INT that & ignores" >&2; continue; }
      (cd "$work" && exec setsid $reset $shell "$kit/grade" "$c" >/dev/null 2>&1) &
      sleep 5
      kill -$how $! 2>/dev/null
      wait
    fi
    took=$(($(date +%s) - started))
    sleep 1
    [ $took -lt 25 ] || fail "ends: after $how, the run took $took s"
    ! grep -q "$kit/grad[e]" /proc/[0-9]*/cmdline 2>/dev/null || fail "ends: after $how, a worker is left"
    ! grep -q '^gradeends$' /proc/[0-9]*/comm 2>/dev/null || fail "ends: after $how, a driver is left running"
  done
  # A CSV that cannot be written is told before the first student.
  started=$(date +%s)
  (cd "$work" && $shell "$kit/grade" --csv /proc/nowhere/x.csv "$c") >"$work/out" 2>&1
  status=$?
  [ $status -ne 0 ] && [ $(($(date +%s) - started)) -lt 5 ] && ! grep -q '^\[' "$work/out" ||
    fail "ends: an unwritable CSV was not refused at once: $(cat "$work/out")"
  # So is a class whose submissions another user can still change while it is
  # graded: a student's own folder, a folder anyone may write, and a class in
  # a folder anyone may write (without /tmp's sticky bit).
  for open_to in owner mode above; do
    mkdir -p "$work/wide/open" && cp -R "$c/sleeps 1.cpp" "$work/wide/open/" && mkdir "$work/wide/open/mallory" || return
    case $open_to in
      owner)
        [ "$(id -u)" = 0 ] || { rm -rf "$work/wide"; continue; }
        chown 65534 "$work/wide/open/mallory" ;;
      mode) chmod o+w "$work/wide/open/mallory" ;;
      above) chmod 777 "$work/wide" ;;
    esac
    (cd "$work" && $shell "$kit/grade" "$work/wide/open") >"$work/out" 2>&1
    status=$?
    [ $status -eq 1 ] && grep -q 'can be changed by another user while it is graded' "$work/out" &&
      ! grep -q '^\[' "$work/out" || fail "ends: a class open to another user ($open_to) was graded: $(cat "$work/out")"
    rm -rf "$work/wide" "$work/open-grades.csv" "$work/open-grades-logs" "$work/open-grades.html"
  done
}

# The report page as a browser shows it: $1 is the URL, the DOM goes to
# $work/dom with one row of the table a line.
browse() {
  HOME=$work/browser timeout 60 $browser --no-sandbox --disable-gpu --user-data-dir="$work/browser" \
    --dump-dom "$1" >"$work/dom.raw" 2>"$work/browser.log" || fail "page: the browser failed on $1: $(tail -n 3 "$work/browser.log")"
  awk '{ gsub(/<tr /, "\n<tr "); gsub(/<\/tbody>/, "\n</tbody>"); print }' "$work/dom.raw" >"$work/dom"
}
# The rows of the table in $work/dom (or $1), by their place in name order.
rows() { sed -n 's/^<tr id="row[0-9]*" class="[a-z]*" data-row="\([0-9]*\)".*/\1/p' "${1-$work/dom}" | tr '\n' ' '; }

page() {
  # The browser's real program: Debian's wrapper in /usr/bin, or the program
  # itself where only it is there.
  browser=
  for candidate in chromium-headless-shell /usr/lib/chromium/chromium-headless-shell; do
    command -v $candidate >/dev/null 2>&1 && { browser=$candidate; break; }
  done
  if [ -z "$browser" ] && command -v chromium >/dev/null 2>&1; then browser="chromium --headless"; fi
  [ -n "$browser" ] || { echo "page: no headless Chromium here to open the page with: install chromium-headless-shell" >&2; exit 77; }
  units
  c=$work/class
  mkdir "$c"
  one() { mkdir -p "$c/$1" && printf '%s\n' "$2" >"$c/$1/counter.cpp"; }
  one a-crash "$(deed 'raise(SIGABRT);')"
  one b-build "$(printf '#error </pre></section><script>document.title="compiled"</script>\n%s' "$honest")"
  one d-honest "$honest"
  one e-wrong "$(printf '%s\n' "$honest" | sed 's/return ++score;/return score += 2;/')"
  # 300 KB over both streams, neither past ./try's limit: a log to cut.
  one f-long "$(deed 'for (int i = 0; i < 1500; i++) { printf("%0100d\\n", i); fprintf(stderr, "%0100d\\n", i); }')"
  mkdir "$c/g-refused" && cp "$source/tests/kit/counters/lowercase.cpp" "$c/g-refused/"
  hostile=$(printf 'h<img src=x onerror=document.title=7>"'\''\001<script>')
  mkdir "$c/$hostile" && {
    cat <<'EOF'
#include <cstdio>
static void hostile()
{
    std::fputs("</pre></section><script>document.title=\"printed\"</script><img src=x onerror=\"document.body.appendChild(document.createElement('blink'))\">\x01\xff\xe2\x80\xae end\n", stdout);
}
EOF
    printf '%s\n' "$honest" | sed 's/void put(int s) { score = s; }/void put(int s) { hostile(); score = s; }/'
  } >"$c/$hostile/counter.cpp"
  echo notes >"$c/notes.txt"
  label=page
  grade "$c" --jobs 2
  [ "$status" -eq 0 ] || fail "page: ./grade ended with $status: $(cat "$out")"
  html=${csv%.csv}.html
  [ -f "$html" ] || { fail "page: no $html: $(cat "$out")"; return; }
  [ "$(tail -n 1 "$out")" = "grade: the report page is $html" ] || fail "page: the last line does not name the page: $(tail -n 1 "$out")"
  # Bytes of a student's reach the page as entities alone.
  ! LC_ALL=C grep -q "$(printf '[^\t -~]')" "$html" || fail "page: a byte that is not printable ASCII is in the page"
  [ "$(rows "$html")" = "1 2 3 4 5 6 7 8 " ] || fail "page: the page's own rows are not in name order: $(rows "$html")"

  browse "file://$html"
  grep -q '<title>Grades of class</title>' "$work/dom" || fail "page: the title is not the page's: $(grep -o '<title>.*</title>' "$work/dom")"
  [ "$(grep -o '<script' "$work/dom" | wc -l)" -eq 1 ] || fail "page: a script besides the page's own: $(grep -o '<script[^<]*' "$work/dom")"
  ! grep -q '<img\|<blink' "$work/dom" || fail "page: an element of a student's: $(grep -o '<img[^>]*>\|<blink>' "$work/dom")"
  grep -q '<meta http-equiv="Content-Security-Policy" content="default-src '\''none'\''; style-src '\''sha256-[A-Za-z0-9+/]*='\''; script-src '\''sha256-[A-Za-z0-9+/]*='\''; ' "$work/dom" ||
    fail "page: the browser sees no policy that allows the page's own style and script alone: $(grep -o '<meta http-equiv[^>]*>' "$work/dom")"
  while read -r kind name; do
    grep -qF "class=\"$kind\" " "$work/dom" && grep "^<tr id=\"row[0-9]*\" class=\"$kind\" " "$work/dom" | grep -qF ">$name</a></td>" ||
      fail "page: no row of class $kind for $name: $(grep -F "$name" "$work/dom" | head -n 2)"
  done <<EOF
stopped a-crash
build b-build
passed d-honest
wrong e-wrong
passed f-long
refused g-refused
passed h&lt;img src=x onerror=document.title=7&gt;"'?&lt;script&gt;
ungraded notes.txt
EOF
  grep -q '&lt;/pre&gt;&lt;/section&gt;&lt;script&gt;document.title="compiled"&lt;/script&gt;' "$work/dom" ||
    fail "page: the compiler's error is not shown as text: $(grep -F 'compiled' "$work/dom" | head -n 2)"
  grep -qF "&lt;/pre&gt;&lt;/section&gt;&lt;script&gt;document.title=\"printed\"&lt;/script&gt;&lt;img src=x onerror=\"document.body.appendChild(document.createElement('blink'))\"&gt;??? end" "$work/dom" ||
    fail "page: what a student printed is not shown as text: $(grep -F 'printed' "$work/dom" | head -n 2)"
  [ "$(grep -c '^(the log is cut here: [0-9]* bytes are left out, and its last 16 KiB follow)$' "$work/dom")" -eq 1 ] || fail "page: the long log is not cut once"
  [ "$(wc -c <"$html")" -lt 1048576 ] || fail "page: the page is $(wc -c <"$html") bytes"
  [ "$(grep -c '<section id="log[0-9]*">' "$work/dom")" -eq 8 ] || fail "page: not a log for each of the 8 students"

  # Sorted by the fragment, as a kept link asks: verdicts by kind, each kind
  # in name order, names backwards, the highest second score first (rows
  # without one last, either way), and the longest first.
  times=$(grep '^"[^(]' "$csv" | awk -F , '{ print $(NF - 1) }' | sort -rn | tr '\n' ' ')
  for sort in 'verdict:3 5 7 4 6 2 1 8 ' '-student:8 7 6 5 4 3 2 1 ' '-second:4 3 5 7 1 2 6 8 ' 'second:3 5 7 4 1 2 6 8 ' \
    '-seconds:'; do
    browse "file://$html#sort=${sort%%:*}"
    grep -q "<table id=\"grades\" data-sorted=\"${sort%%:*}\"" "$work/dom" || fail "page: #sort=${sort%%:*} did not sort"
    [ -z "${sort#*:}" ] || [ "$(rows)" = "${sort#*:}" ] || fail "page: #sort=${sort%%:*} gives rows $(rows), not ${sort#*:}"
  done
  [ "$(sed -n 's/^<tr id=.*<td class="n">\([0-9.]*\)<\/td><\/tr>.*/\1/p' "$work/dom" | tr '\n' ' ')" = "$times" ] ||
    fail "page: #sort=-seconds does not put the longest first: $(rows)"

  # The policy as the browser enforces it: a script and a handler that are
  # not the page's own, put into a copy of it, do nothing.
  sed 's|<body>|<body><script>document.title="injected"</script><img src=x onerror="document.title='\''handler'\''">|' "$html" >"$work/injected.html"
  grep -q 'title="injected"' "$work/injected.html" || fail "page: the copy has no script put into it"
  browse "file://$work/injected.html#sort=verdict"
  grep -q '<title>Grades of class</title>' "$work/dom" || fail "page: the page's policy let a script run: $(grep -o '<title>.*</title>' "$work/dom")"
  grep -q 'data-sorted="verdict"' "$work/dom" || fail "page: the page's own script did not run beside the one put in"
}

$case
[ $failures -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "grade $case${kind:+ $kind}: all as expected"
