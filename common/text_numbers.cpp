// The registry of language texts: every number a program uses, with the
// printf conversions its callers pass. The loader refuses a language file
// whose registered texts carry other conversions.
#include "common/text_numbers.h"

#include "common/text_table.h"

const TextUse text_uses[] = {
    {TEXT_LANGUAGE_NAME, "", TEXT_USE_FORMAT},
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
};
const int text_use_count = sizeof text_uses / sizeof text_uses[0];
