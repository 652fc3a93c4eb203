// The check of a dotted IPv4 address text, shared by the daemon (ping and
// trap targets) and the configuration pages (shutdown servers).
#pragma once

// 1 when text is a dotted quad of four groups of one to three digits, each
// below 256 (leading zeros allowed), else 0. "0.0.0.0" passes only with
// accept_zero: the pages use it for a server without an address.
int Check_Ip_Address(const char* text, bool accept_zero = false);
