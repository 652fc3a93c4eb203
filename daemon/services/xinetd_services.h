// The xinetd services of Telnet and FTP: each file is generated from the
// record's switch, copied into xinetd's folder, and xinetd (SIGUSR2) reads
// it again.
#pragma once

constexpr char XINETD_FOLDER[] = "/jffs2/etc/xinetd.d";
constexpr char XINETD_PID_PATH[] = "/tmpfs/tmp/xinetd.pid";

// "/tmpfs/tmp/telnet" into XINETD_FOLDER, then SIGUSR2 to xinetd.
void Write_Telnet_Service();

// "/tmpfs/tmp/ftpd" into XINETD_FOLDER, then SIGUSR2 to xinetd.
void Write_Ftp_Service();
