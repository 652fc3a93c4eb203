// Numbers of the language texts the programs use. Each one is registered with
// the conversions its callers pass in text_numbers.cpp; the language sources
// in data/lang must carry exactly those.
#pragma once
#include <cstdint>

enum TextNumber : uint16_t {
  TEXT_LANGUAGE_NAME = 2,           // the language's own name
  TEXT_VAM_ANTENNA = 1256,          // follows a download event of an antenna
  TEXT_VAM_CONTROLLER = 1257,       // follows a download event of a controller
  TEXT_EV_LANGUAGE = 2410,          // %s: language name
  TEXT_EV_SSL_ON = 2411,            // %d: HTTPS port
  TEXT_EV_SSL_OFF = 2412,           // %d: HTTP port
  TEXT_EV_TEXTS_TAKEN = 2413,
  TEXT_EV_TEXTS_REFUSED = 2414,
  TEXT_EV_UPDATE_REFUSED = 2419,
  TEXT_EV_DHCP_ON = 2420,
  TEXT_EV_DHCP_OFF = 2421,
  TEXT_NTP_LINK_DOWN = 2424,
  TEXT_NTP_NO_PING = 2425,
  TEXT_EV_NTP_LOST = 2426,
  TEXT_EV_UPDATING = 2427,          // %s%s: running and new version
  TEXT_EV_ROOTFS_OLD = 2429,        // %s: expected version
  TEXT_EV_UPDATE_RESULT = 2430,     // %s: a line of the update result
  TEXT_EV_SYSLOG_ROTATED = 2431,
  TEXT_EV_ADMIN_TIMEOUT = 2432,     // %s: user name
  TEXT_EV_ADMIN_LOGIN = 2433,       // %s: user name
  TEXT_EV_ADMIN_RELOGIN = 2434,     // %s%s: old and new user name
  TEXT_EV_ADMIN_LOGOUT = 2435,      // %s: user name
  TEXT_EV_USER_TIMEOUT = 2436,      // %s%s: display name, user name
  TEXT_EV_USER_LOGIN = 2437,        // %s%s
  TEXT_EV_USER_RELOGIN = 2438,      // %s%s%s: display name, old and new user name
  TEXT_EV_USER_LOGOUT = 2439,       // %s%s
  TEXT_EV_CERT_TAKEN = 2440,
  TEXT_EV_CERT_REFUSED = 2441,
  TEXT_EV_PING_OK = 2442,           // %s: address
  TEXT_EV_PING_FAILED = 2443,       // %s: address
  TEXT_EV_PING_BAD_ADDRESS = 2444,  // %s: the refused text
  TEXT_EV_REBOOT = 2445,
  TEXT_EV_DEFAULTS = 2446,
  TEXT_EV_RESEND = 2447,
  // Combination listings: plain words placed on 80-column lines.
  TEXT_LST_DELAY = 125,             // shut-down servers' column head
  TEXT_LST_STATE = 240,             // 240 + message state
  TEXT_LST_GROUP = 605,             // condition group head
  TEXT_LST_IF = 606,                // first condition of a group
  TEXT_LST_IS = 607,
  TEXT_LST_IF_AFTER_OPERATOR = 608,
  TEXT_LST_RESULT = 609,            // output line: "<text> 1"
  TEXT_LST_RESULT_2 = 610,
  TEXT_LST_OPERATOR = 611,          // 611 + operator: AND, OR
  TEXT_LST_LIQUID_COOLING = 615,    // name of a liquid-cooling unit's combination
  TEXT_LST_SHUTDOWN_GROUP = 616,
  TEXT_LST_SHUTDOWN = 617,
  TEXT_LST_SERVER_NAME = 618,
  TEXT_LST_IP_ADDRESS = 619,
  TEXT_LST_PORT = 620,
  TEXT_LST_IS_NOT = 622,
  TEXT_LST_UNIT_NAME = 1035,
  TEXT_LST_LOCATION = 1036,
  TEXT_LST_CREATED = 1058,
  TEXT_LST_COMBINATION = 1087,
  TEXT_LST_NO_CONDITION = 2490,
  TEXT_LST_SCHEDULE = 2491,
  TEXT_LST_COOLING_OUTPUT = 2492,
  TEXT_LST_ACTION = 2493,           // 2493 + action: plain outputs
  TEXT_LST_SWITCH_ACTION = 2495,    // 2495 + action: switched and fan outputs
  TEXT_LST_SWITCH = 2497,
  TEXT_LST_FAN = 2498,
  TEXT_LST_OUTPUT = 2499,
  TEXT_EV_NET_REFUSED = 2555,      // %d: the refused item of a net.cfg upload
  TEXT_EV_NET_TAKEN = 2556,        // %s: the upload's creation stamp
  TEXT_EV_NET_TAKEN_UNSTAMPED = 2558,  // %d: items taken from an upload without a stamp
  // Transfer files.
  TEXT_TRANSFER_MISMATCH = 2540,    // + mismatch code 1..7: its name
  TEXT_TRANSFER_TOO_LONG = 2548,    // a transfer file longer than its kind's length
  TEXT_TRANSFER_SHARED_NAME = 2549, // %s%s: two account fields of one name
  TEXT_EV_TRANSFER_REFUSED = 2550,  // %s%s: file name, mismatch name
  TEXT_EV_TRANSFER_TAKEN = 2551,    // %s%s: file name, export time
  TEXT_EV_TRANSFER_FAILED = 2552,   // %s%s: file name, status word
  TEXT_EV_USERS_FAILED = 2553,      // %s: status word
  TEXT_EV_USERS_TAKEN = 2554,       // %s: export time
  TEXT_EV_COMBINATIONS_TAKEN = 2557,
  TEXT_EV_TRANSFER_DAMAGED = 2650,  // %s%s: file name, its first damaged record
  TEXT_EV_NET_ITEMS_REFUSED = 2651, // %s: the refused items of a net.cfg upload
  TEXT_EV_NET_MANY_REFUSED = 2652,  // %d%s: count of refused items, the first five
  TEXT_EV_NET_NO_ITEM = 2653,       // a net.cfg upload without a single item
  TEXT_EV_CHANGES_LOST = 2654,      // %s: record file whose changes a stop lost
  TEXT_SYSLOG_NOT_SAVED = 2655,     // %s: record file not saved at a stop
  TEXT_EV_DOWNLOAD = 2449,          // %d%s%d%d: unit number, unit name, version
  TEXT_EV_SAVE_FAILED = 2570,       // %s: record file name
  TEXT_EV_SAVED_AGAIN = 2571,       // %s: record file name, saved after a failure
  TEXT_POST_NOT_SAVED = 2572,       // configuration page: a post while nrv_main is not running
  TEXT_LOCK_BUSY = 2640,            // error page: a page program gave up waiting for the lock
  TEXT_POST_MAY_BE_LOST = 2641,     // a post written back while nrv_main ended
  TEXT_LOCK_BUSY_SENT = 2675,       // error page: gave up waiting after a request was sent in place
  TEXT_FORM_TOO_LONG = 2676,        // a posted form longer than the pages read
  TEXT_POST_OWED = 2660,            // a post taken while its record file's last save failed
  // The status pages: plain texts; the bases take a state or a type.
  TEXT_PAGE_UNKNOWN = 17,           // error page of a page or unit the pages do not know
  TEXT_NO_VIEW = 209,               // a unit the user may not see
  TEXT_NO_RIGHTS = 210,             // information page: no rights, or the pages are off
  TEXT_MESSAGE_STATE = 240,         // + message status (0..23)
  TEXT_SWITCH_OFF = 1043,           // then "on": an output's two states on its pages
  TEXT_SENSOR_TYPE = 300,           // + sensor type
  TEXT_OUTPUT_TYPE = 500,           // + output type
  TEXT_UNIT_TYPE = 800,             // + unit type
  TEXT_SUPPLY_NOT_FITTED = 801,
  // The navigation line of the status pages and the configuration pages' way back.
  TEXT_NAV_OVERVIEW = 2600,
  TEXT_NAV_CONFIG = 2601,
  TEXT_NAV_ACCESS = 2602,
  TEXT_NAV_COMBINATIONS = 2603,
  TEXT_NAV_LOGIC = 2604,
  TEXT_NAV_CENTRAL = 2605,
  TEXT_NAV_SIGN_OUT = 2606,
  TEXT_NAV_BACK = 2607,
  TEXT_NAV_RETURNS = 2608,          // %d: seconds until the page returns to the overview
  TEXT_NAV_RETURNS_STOPS = 2691,    // follows TEXT_NAV_RETURNS: typing stops the return
  TEXT_NAV_STAYS = 2692,            // replaces both once the form was typed into
  TEXT_NAV_BACK_CONFIG = 2690,      // the way back to a unit's configuration page
  // What became of a post or a button.
  TEXT_POST_SAVED = 2685,
  TEXT_OUTPUT_SWITCHED_ON = 2686,   // %d%s: output number, " (name)" or nothing
  TEXT_OUTPUT_SWITCHED_OFF = 2687,  // %d%s
  TEXT_CLEARED_ALL = 2688,          // the administrator's Clear
  TEXT_CLEARED_MAY_CHANGE = 2689,   // a user's Clear
  // A field of a configuration post that was not taken as it stood.
  TEXT_REFUSED_SOME = 2610,         // %s: the fields not taken, each a link to its note
  TEXT_REFUSED_LENGTH = 2611,       // %d: the longest text the field takes
  TEXT_REFUSED_CHARACTERS = 2612,   // %s: the characters
  TEXT_STORED_WITHOUT = 2613,       // %s: the characters left out
  TEXT_STORED_CUT = 2614,           // %d: the characters kept
  TEXT_REFUSED_RANGE = 2615,
  TEXT_REFUSED_NUMBER = 2616,
  TEXT_REFUSED_ORDER = 2617,
  TEXT_REFUSED_ADDRESS = 2618,
  TEXT_ALLOWED_CHARACTERS = 2619,   // printed as a format: "%%" is the percent sign
  TEXT_REFUSED_FIELD = 2620,        // heads the list of entries whose field the page no longer shows
  TEXT_REFUSED_ORDER_TWO = 2670,    // the order of a row with an upper and a lower limit only
  TEXT_REFUSED_NUL = 2671,          // the posted text held an encoded NUL
  TEXT_STORED_AS = 2744,            // %s: the value stored, at the nearest step the field takes
  TEXT_STORED_AS_SOME = 2745,       // %s: the fields stored other than typed, each a link to its note
  TEXT_REFUSED_GONE = 2746,         // the item the page showed no longer stands there
  // The rack controller's pages: labels of the rack texts, what became of a post or an LED button.
  TEXT_RACK_LOCATION = 1247,        // then building, level, room, row, rack number
  TEXT_RACK_SENT = 1253,
  TEXT_RACK_LEDS_ON = 1259,
  TEXT_RACK_LEDS_OFF = 1260,
  TEXT_RACK_LEDS_ON_TITLE = 1261,
  TEXT_RACK_LEDS_OFF_TITLE = 1262,
  TEXT_RACK_LEDS_SENT = 1263,
  // The login page: plain texts.
  TEXT_LOGIN_TITLE = 2960,
  TEXT_LOGIN_NAME = 2961,
  TEXT_LOGIN_PASSWORD = 2962,
  TEXT_LOGIN_BUTTON = 2963,
  TEXT_LOGIN_FAILED = 2964,         // name or password wrong
  TEXT_LOGIN_TIMED_OUT = 2965,      // the last session timed out
  TEXT_LOGIN_WRONG_USER = 2966,     // the last session was no longer valid
  TEXT_LOGIN_SIGNED_OUT = 2967,
  TEXT_LOGIN_LOCKED = 2630,         // %d: seconds until a try from this address is taken again
  TEXT_EV_LOGIN_LOCKED = 2631,      // %s%s: the name the logins were tried with, the client's address
  TEXT_LOGIN_NAME_LOCKED = 2632,    // %d: seconds until a try for this name from a new address is taken again
  TEXT_EV_LOGIN_LOCKED_AGAIN = 2633,  // %s%s%d: as 2631, and the tries refused since the name's last such event
  TEXT_POST_FOREIGN = 2970,         // error page: a form posted from another site's page
  TEXT_POST_NOT_OWN_HOST = 2971,    // error page: a form posted under a name that is not the device's
};
