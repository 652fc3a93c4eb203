# Shared helpers of the board scenarios: run the system's programs from the
# build (through the emulator in a cross build) and check what they did.
NRV_BIN=${NRV_BIN:?set NRV_BIN to the bin folder of a build}

prog() { local p=$1; shift; ${NRV_EMULATOR:-} "$NRV_BIN/$p" "$@"; }
nrvseg() { prog nrvseg "$@"; }

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [ "$1" = "$2" ] || fail "$3: got '$1', want '$2'"; }
