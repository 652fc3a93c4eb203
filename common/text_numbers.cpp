// The registry of language texts: every number a program uses, with the
// printf conversions its callers pass. The loader refuses a language file
// whose registered texts carry other conversions.
#include "common/text_numbers.h"

#include "common/text_table.h"

// Each entry pairs a text number with the conversions its callers pass. A loaded text's own
// conversion classes must be a prefix of these. For example, "%d%d" accepts a name with no
// conversion, one %d or two, and TEXT_EV_DOWNLOAD's "%d%s%d%d" accepts "%d %s" but refuses "%s
// %d". Find_Text_Use builds its index from the last entry back, so a number listed twice resolves
// to its first entry. Numbers outside 0 to TEXT_COUNT - 1 never enter the index. A text whose
// number is absent here is checked only for %n.
const TextUse text_uses[] = {
    {TEXT_LANGUAGE_NAME, "", TEXT_USE_FORMAT},
    {TEXT_VAM_ANTENNA, "", TEXT_USE_FORMAT},
    {TEXT_VAM_CONTROLLER, "", TEXT_USE_FORMAT},
    {TEXT_EV_LANGUAGE, "%s", TEXT_USE_FORMAT},
    {TEXT_EV_SSL_ON, "%d", TEXT_USE_FORMAT},
    {TEXT_EV_SSL_OFF, "%d", TEXT_USE_FORMAT},
    {TEXT_EV_TEXTS_TAKEN, "", TEXT_USE_FORMAT},
    {TEXT_EV_TEXTS_REFUSED, "", TEXT_USE_FORMAT},
    {TEXT_EV_UPDATE_REFUSED, "", TEXT_USE_FORMAT},
    {TEXT_NTP_LINK_DOWN, "", TEXT_USE_FORMAT},
    {TEXT_NTP_NO_PING, "", TEXT_USE_FORMAT},
    {TEXT_EV_NTP_LOST, "", TEXT_USE_FORMAT},
    {TEXT_EV_UPDATING, "%s%s", TEXT_USE_FORMAT},
    {TEXT_EV_ROOTFS_OLD, "%s", TEXT_USE_FORMAT},
    {TEXT_EV_UPDATE_RESULT, "%s", TEXT_USE_FORMAT},
    {TEXT_EV_SYSLOG_ROTATED, "", TEXT_USE_FORMAT},
    {TEXT_EV_ADMIN_TIMEOUT, "%s", TEXT_USE_FORMAT},
    {TEXT_EV_ADMIN_LOGIN, "%s", TEXT_USE_FORMAT},
    {TEXT_EV_ADMIN_RELOGIN, "%s%s", TEXT_USE_FORMAT},
    {TEXT_EV_ADMIN_LOGOUT, "%s", TEXT_USE_FORMAT},
    {TEXT_EV_USER_TIMEOUT, "%s%s", TEXT_USE_FORMAT},
    {TEXT_EV_USER_LOGIN, "%s%s", TEXT_USE_FORMAT},
    {TEXT_EV_USER_RELOGIN, "%s%s%s", TEXT_USE_FORMAT},
    {TEXT_EV_USER_LOGOUT, "%s%s", TEXT_USE_FORMAT},
    {TEXT_EV_CERT_TAKEN, "", TEXT_USE_FORMAT},
    {TEXT_EV_CERT_REFUSED, "", TEXT_USE_FORMAT},
    {TEXT_EV_PING_OK, "%s", TEXT_USE_FORMAT},
    {TEXT_EV_PING_FAILED, "%s", TEXT_USE_FORMAT},
    {TEXT_EV_PING_BAD_ADDRESS, "%s", TEXT_USE_FORMAT},
    {TEXT_EV_REBOOT, "", TEXT_USE_FORMAT},
    {TEXT_EV_DEFAULTS, "", TEXT_USE_FORMAT},
    {TEXT_EV_RESEND, "", TEXT_USE_FORMAT},
    {TEXT_EV_DOWNLOAD, "%d%s%d%d", TEXT_USE_FORMAT},
    // Door messages of the access units: plain names.
    {1900, "", TEXT_USE_FORMAT}, {1901, "", TEXT_USE_FORMAT}, {1902, "", TEXT_USE_FORMAT}, {1903, "", TEXT_USE_FORMAT},
    // Names by sensor type (2000 + type): message names formatted with unit and
    // message number, plain sensor names elsewhere.
    {2001, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2002, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2003, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2004, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2005, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2006, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2007, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2008, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2010, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2011, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2012, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2013, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2014, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2015, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2016, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2017, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2018, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2019, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2020, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2021, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2022, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2023, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2024, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2025, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2026, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2027, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2028, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2029, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2030, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2031, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2032, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2033, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2034, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2035, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2036, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2037, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2038, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2072, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2073, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2074, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2075, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2076, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2077, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2078, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2079, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2080, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2081, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2082, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2100, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2101, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2102, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2103, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2104, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2105, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2106, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2108, "%d%d", TEXT_USE_NAME_OR_FORMAT}, {2110, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    {2111, "%d%d", TEXT_USE_NAME_OR_FORMAT},
    // Names by output type (2200 + type): plain names.
    {2201, "", TEXT_USE_FORMAT}, {2204, "", TEXT_USE_FORMAT}, {2205, "", TEXT_USE_FORMAT}, {2206, "", TEXT_USE_FORMAT},
    {2207, "", TEXT_USE_FORMAT}, {2209, "", TEXT_USE_FORMAT}, {2210, "", TEXT_USE_FORMAT}, {2211, "", TEXT_USE_FORMAT},
    {2212, "", TEXT_USE_FORMAT}, {2213, "", TEXT_USE_FORMAT}, {2214, "", TEXT_USE_FORMAT}, {2215, "", TEXT_USE_FORMAT},
    {2216, "", TEXT_USE_FORMAT}, {2218, "", TEXT_USE_FORMAT}, {2219, "", TEXT_USE_FORMAT}, {2220, "", TEXT_USE_FORMAT},
    {2221, "", TEXT_USE_FORMAT}, {2222, "", TEXT_USE_FORMAT}, {2223, "", TEXT_USE_FORMAT}, {2224, "", TEXT_USE_FORMAT},
    {2232, "", TEXT_USE_FORMAT}, {2233, "", TEXT_USE_FORMAT},
};
// Find_Text_Use walks exactly this many entries when it builds its index on the first call.
const int text_use_count = sizeof text_uses / sizeof text_uses[0];
