// Steps of the start-up, the main loop and the slow-task rotation whose
// modules are not built yet. Each stands in under its real name and does the
// least its caller needs: it writes no file and starts no program. The module
// that brings the real function deletes its line here.
#pragma once
#include <cstdint>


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
