#!/bin/bash
# The status views of the power units, the cooling and wireless units and the
# rack controller with the real protocols: nrv_main, unitbus and the unit
# simulator behind the board's web server, one unit set after the other. Each
# kind's page shows the simulated values, and follows a value the simulator
# changes.
# Argument: "power", "cooling" or "rack", the unit set to play (all by default).
set -eu
. "$(dirname "$0")/239-views-live-lib.sh"
scenario_parts "${1:-all}" power cooling rack

start_live

if in_part power; then
play power.scn 1:9 2:18 3:10
shows 117 1 1 PDU-Rack1 "Power module 8" "01 Current 12.0 A" "04 Current 8.0 A" || fail "power modules"
shows 126 2 1 Strip-2 "09 Current 6.4 A" "19 Current 3.2 A" || fail "power strip"
shows 118 3 1 Main-3 "Energy 23000.0 kWh" "Frequency 50.0 Hz" "Power factor 95.0 %" || fail "power main unit"
units 1 module 1 value 1 300
wait_shows 30 117 1 1 "01 Current 30.0 A"
fi

if in_part cooling; then

play cooling-wireless.scn 1:7 2:6 4:21
shows 115 1 1 Liquid-1 "Liquid cooling unit" "1450 / 1450" || fail "liquid cooling"
shows 114 2 1 Cooler-2 "Cooling unit" "Master" "45 &deg;C" || fail "cooling unit"
shows 129 4 1 Radio-32 "Wireless unit 32" "Cooling device 23 &deg;C" "Temperature 21 &deg;C" || fail "wireless 32"
units 2 value 3 52
wait_shows 30 114 2 1 "52 &deg;C"
units 4 value 2 35
wait_shows 30 129 4 1 "Temperature 35 &deg;C"
fi

if in_part rack; then

# The controller's identification and rack texts, read by unitbus.
play rack.scn 1:15 2:2
# The occupied count follows the tags nrv_main has taken so far.
wait_shows 30 123 1 2 Rack-A1 "Data centre North / Building 7 / Level 2 / Room 2.14" "Row C / C-07" "03001" "/ 42 ("
shows 170 1 2 "42 height units" || fail "rack picture"
fi
echo "232-status-views-live ($scenario_part): ok"
