// Steps of the start-up, the main loop and the slow-task rotation whose
// modules are not built yet. Each stands in under its real name and does the
// least its caller needs: it writes no file and starts no program. The module
// that brings the real function deletes its line here.
#pragma once
#include <cstdint>

// Outside services: the web server configuration, PPP and modem files, the
// PPP dial-out and the MAC address of the boot loader environment.
int Write_Web_Server_Conf();
void Write_Ppp_Files();
void Start_Ppp_Dial_Out();
void Read_Boot_Mac_Address();
// Interface address and netmask of the record on eth0 (0 when one does not
// parse), the default route, the xinetd files of Telnet and FTP, a system
// user's password (hash 1: the plain text is hashed first), the web password
// database, the DHCP flag file (write 1 writes it) and the Ethernet link mode
// (quiet 0 adds the mode as an event).
int Configure_Interface();
void Add_Default_Route();
void Write_Telnet_Service();
void Write_Ftp_Service();
int Set_System_Password(const char* user, const char* text, uint8_t hash);
int Set_Web_Password(const char* password);
uint8_t Dhcp_Flag_File(uint8_t write);
void Set_Ethernet_Mode(uint8_t quiet);
// The web server restarted; eth0's address into the record (address only 1:
// not the netmask and gateway; 2 changed, 1 unchanged, 0 failure); 1 when
// the DHCP client's log says it succeeded.
void Restart_Web_Server();
uint8_t Read_Interface_Address(uint8_t address_only);
uint8_t Dhcp_Succeeded();

// Transfer files: exports after start-up and the periodic import checks.
void Export_Config_File();
void Export_User_File();
void Import_Config_File(uint8_t delayed);
void Import_User_File();
void Import_Combination_File();
void Import_Text_File();

// Armed by unit detection after it set up a unit: the import of
// "nrv_quit.cfg" runs 5000 ms later.
extern uint8_t quit_import_armed;

// Option file "options.nrv": 1 when read, 0 when missing.
int Read_Option_File();

// Clock: start-up and the clock tasks of every pass.
void Init_Clock();
void Clock_Task();

// Clock: the time-zone rebuild that a client asks for; the clock task
// rebuilds the TZ rule on its next run.
void Request_Time_Zone_Rebuild();

// Maintenance tasks.
void Update_Ntp_Status(char* text);
void Check_Firmware_Update();
void Check_Rootfs_Update();
void Ping_Task();
void Ethernet_Check();
void Rotate_Logs();
void Check_Certificate();
void Log_Update_Result();
void Check_Rootfs_Version();
// One ping of the address a client asked for, told as an event.
void Ping_Request(const char* address);
// Modem line mode of the modem line supervisor, after every request pass.
void Switch_Modem_Line();
