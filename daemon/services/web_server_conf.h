// The web server's configuration and password database. The configuration
// is the installed file with the "Listen" line and the two SSL module lines
// set from the record and, with SSL, a virtual host of our own; the password
// database is made by the server's password tool. Either change restarts the
// server.
#pragma once

constexpr char WEB_CONF_PATH[] = "/jffs2/etc/appWeb/appWeb.conf";
constexpr char WEB_CONF_DEFAULT_PATH[] = "/jffs2/etc/appWeb/appWeb.def";
constexpr char WEB_CONF_SCRATCH[] = "/tmpfs/tmp/appWeb.conf";
constexpr char WEB_USERS_SCRATCH[] = "/tmp/users.db";
constexpr char WEB_USERS_PATH[] = "/home/hb2/web/morvek/users.db";

// Copies the shipped default to WEB_CONF_PATH when that is missing.
void Install_Web_Server_Conf();

// Rewrites WEB_CONF_PATH from itself (from the shipped default when it is
// missing) and restarts the server. 0, or -1 when a file cannot be opened.
int Write_Web_Server_Conf();

// Runs the password tool for the user "nrv" with password, moves its
// database into place and restarts the server. 0; an empty or refused
// password runs nothing (console line).
int Set_Web_Password(const char* password);
