// NET.CFG: the network settings record on flash. Its defaults (passwords and
// communities from the factory file), the four older layouts it converts on
// load, the save that always refreshes the net.cfg export, and the DHCP flag
// that the system's own network start-up reads.
#pragma once
#include <cstdint>

constexpr char NET_CONFIG_PATH[] = "NET.CFG";  // in the working directory /home/hb2
constexpr uint32_t NET_CONFIG_DATE = 0x20080211;
constexpr uint32_t NET_CONFIG_FORMAT = 5;
constexpr uint32_t NET_CONFIG_MAGIC = 0x12348877;
constexpr uint32_t NET_CONFIG_SIZE = 1200;

// Zeroes the working copy's record, sets every default and asks slot 0 for a
// network reload and time-zone rebuild.
void Set_Net_Defaults();

// One conversion step (1..4) of an older layout: the fields it lacks get
// their defaults; prints "Netdata_Update(<step>)".
void Netdata_Update(uint8_t step);

// Start-up: reads NET.CFG (converting an older layout, defaults where it
// cannot be read), saves it when anything was wrong, and clears every slot's
// network-reload byte. The DHCP step follows later: Reconcile_Dhcp.
void Load_Net_Config();

// Start-up, once the logs and the texts are loaded: a DHCP flag file that
// differs from the record is rewritten and a reboot is asked (event 2420 or
// 2421); else an address learnt by DHCP is taken, or the interface and route
// are set from the record.
void Reconcile_Dhcp();

// Writes NET.CFG (0600), then the net.cfg export whatever the outcome.
void Save_Net_Config();
