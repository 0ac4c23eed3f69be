#!/usr/bin/env bash
# compare.sh: runs bench/scripts/*.js on mkscript, duk and mujs and prints one table of
# best-of-N times, time ratios and whether each engine printed the script's expected value.
#
#   bench/compare.sh                 builds a Release mkscript into build-rel/
#   MKSCRIPT=path bench/compare.sh   uses that mkscript instead
#   RUNS=5 TIMEOUT=120               runs per cell (best one counts), seconds allowed per run
#
# Each script starts with a line "// expect: VALUE" and ends with "result;". mkscript prints the
# script's value itself; duk and mujs run a copy with "print(result);" appended. A failing engine
# or script shows "fail" in its cells; the run always goes on to print the whole table.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
runs=${RUNS:-3}
limit=${TIMEOUT:-60}
work=$(mktemp -d "${TMPDIR:-/tmp}/mk-compare.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
notes=()

note() { notes+=("$*"); }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        return 1
    fi
}

# Finds the command a Debian package installs under a bin directory, by name.
package_command() {
    dpkg -L "$1" 2>/dev/null | grep -E '/bin/'"$2"'$' | head -n 1
}

# Prints the path of command $2, installing Debian package $1 when the command is missing.
engine_path() {
    local pkg=$1 cmd=$2 path
    path=$(command -v "$cmd" 2>/dev/null || package_command "$pkg" "$cmd")
    if [ -z "$path" ] && command -v apt-get >/dev/null 2>&1; then
        echo "compare.sh: installing $pkg" >&2
        if ! as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$pkg" >"$work/apt.log" 2>&1; then
            as_root apt-get update -q >>"$work/apt.log" 2>&1
            as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$pkg" >>"$work/apt.log" 2>&1
        fi
        path=$(command -v "$cmd" 2>/dev/null || package_command "$pkg" "$cmd")
    fi
    [ -n "$path" ] && [ -x "$path" ] && echo "$path"
}

# The mkscript to measure: $MKSCRIPT, or a Release build in build-rel/.
mkscript_path() {
    if [ -n "${MKSCRIPT:-}" ]; then
        [ -x "$MKSCRIPT" ] && echo "$MKSCRIPT"
        return
    fi
    local build="$root/build-rel"
    echo "compare.sh: building mkscript in $build" >&2
    if cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$work/build.log" 2>&1 &&
        cmake --build "$build" --target mkscript >>"$work/build.log" 2>&1; then
        echo "$build/tools/mkscript"
    else
        tail -n 20 "$work/build.log" >&2
    fi
}

now_ns() { date +%s%N; }

# Runs one engine on one script RUNS times. Sets cell_time (best seconds, or "fail") and
# cell_match ("ok", "WRONG", "fail", or "?" when the script names no expected value).
run_cell() {
    local engine=$1 script=$2 expected=$3 name=$4
    local i start end best="" elapsed out status
    cell_time=fail
    cell_match=fail
    [ -n "$engine" ] || return
    for ((i = 0; i < runs; i++)); do
        start=$(now_ns)
        if command -v timeout >/dev/null 2>&1; then
            timeout "$limit" "$engine" "$script" >"$work/out" 2>"$work/err" </dev/null
        else
            "$engine" "$script" >"$work/out" 2>"$work/err" </dev/null
        fi
        status=$?
        end=$(now_ns)
        if [ "$status" -eq 124 ]; then
            note "$name: $(basename "$engine") timed out after ${limit}s"
            return
        elif [ "$status" -ne 0 ]; then
            note "$name: $(basename "$engine") exit $status: $(head -c 200 "$work/err" | head -n 1)"
            return
        fi
        elapsed=$((end - start))
        if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then
            best=$elapsed
        fi
        out=$(tr -d '\r' <"$work/out" | sed -e 's/[[:space:]]*$//' | tail -n 1)
    done
    cell_time=$(awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }')
    if [ -z "$expected" ]; then
        cell_match="?"
    elif [ "$out" = "$expected" ]; then
        cell_match=ok
    else
        cell_match=WRONG
        note "$name: $(basename "$engine") printed '$(printf '%s' "$out" | head -c 80)', expected '$expected'"
    fi
}

ratio() {
    case "$1$2" in
        *fail*) echo "-" ;;
        *) awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }' ;;
    esac
}

mk=$(mkscript_path) || true
duk=$(engine_path duktape duk) || true
mujs=$(engine_path mujs mujs) || true
[ -n "$mk" ] || note "mkscript: not available (build failed or MKSCRIPT not executable)"
[ -n "$duk" ] || note "duk: not available (package duktape did not install)"
[ -n "$mujs" ] || note "mujs: not available (package mujs did not install)"

format='%-14s %9s %9s %9s %8s %8s  %-5s %-5s %-5s\n'
echo "best of $runs runs, seconds"
# shellcheck disable=SC2059
printf "$format" script mkscript duk mujs mk/duk mk/mujs mk duk mujs
for script in "$here"/scripts/*.js; do
    [ -e "$script" ] || continue
    name=$(basename "$script")
    expected=$(sed -n -e 's|^// expect:[[:space:]]*||p' "$script" | head -n 1 | sed -e 's/[[:space:]]*$//')
    printed="$work/$name"
    cat "$script" >"$printed"
    printf '\nprint(result);\n' >>"$printed"

    run_cell "$mk" "$script" "$expected" "$name"
    t_mk=$cell_time m_mk=$cell_match
    run_cell "$duk" "$printed" "$expected" "$name"
    t_duk=$cell_time m_duk=$cell_match
    run_cell "$mujs" "$printed" "$expected" "$name"
    t_mujs=$cell_time m_mujs=$cell_match
    # shellcheck disable=SC2059
    printf "$format" "$name" "$t_mk" "$t_duk" "$t_mujs" "$(ratio "$t_mk" "$t_duk")" \
        "$(ratio "$t_mk" "$t_mujs")" "$m_mk" "$m_duk" "$m_mujs"
done

if [ "${#notes[@]}" -gt 0 ]; then
    echo
    echo "notes:"
    printf '  %s\n' "${notes[@]}"
fi
exit 0
