# Sourced by the build and test scripts: stage NAME COMMAND... runs a stage and prints how long
# it took, passed or failed, so that a slow stage shows in every log.
stage() {
    local name=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    local took=$((SECONDS - start))
    printf 'Stage %s: %d min %02d s%s\n' "$name" $((took / 60)) $((took % 60)) \
        "$([ "$status" -eq 0 ] || echo ", failed ($status)")" >&2
    return "$status"
}
