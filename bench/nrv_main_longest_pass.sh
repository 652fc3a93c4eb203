#!/bin/bash
# nrv_main's longest main-loop pass in the private board: idle, during an NTP
# run and during an nrv.cfg import (see nrv_main_pass_bench).
set -eu
build=$(cd "${1:-build}" && pwd)
"$build/bench/nrv_main_pass_bench" longest
