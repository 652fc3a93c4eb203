// The modem line's configuration: mgetty's login and modem files, the PPP
// server options and CHAP secrets for dial-in, and the PPP dial-out with its
// chat script. The modem line supervisor (ttyguard) restarts mgetty on
// SIGUSR2 so that it reads the new files.
#pragma once

constexpr char PPP_OPTIONS_UPLOAD[] = "/home/nrv/upload/options.ppp";
constexpr char MGETTY_LOGIN_PATH[] = "/jffs2/etc/mgetty/login.config";
constexpr char MGETTY_CONFIG_PATH[] = "/jffs2/etc/mgetty/mgetty.config";
constexpr char PPP_SERVER_OPTIONS_PATH[] = "/jffs2/etc/ppp/options.server";
constexpr char PPP_CHAP_SECRETS_PATH[] = "/jffs2/etc/ppp/chap-secrets";
constexpr char PPP_CHAT_SCRIPT_PATH[] = "/tmpfs/tmp/chat.dialout";
constexpr char PPP_PID_PATH[] = "/var/run/ppp0.pid";
constexpr char TTYGUARD_PID_PATH[] = "/var/run/ttyguard.pid";

// With dial-in or dial-out on: the four files, then SIGUSR2 to ttyguard.
// With both off nothing is written and ttyguard is left alone (it keeps the
// line for the serial-line program). Takes the init-chat line and the debug
// switch from an uploaded "options.ppp".
void Write_Ppp_Files();

// SIGINT to a running pppd; with dial-out on, the chat script and a new
// pppd for dial on demand.
void Start_Ppp_Dial_Out();
