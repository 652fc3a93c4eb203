#include "daemon/core/placeholders.h"

#include <cstring>

#include "daemon/core/shared_copy.h"


void Export_Config_File() {}
void Export_User_File() {}
void Import_Config_File(uint8_t) {}
void Import_User_File() {}
void Import_Combination_File() {}
void Import_Text_File() {}

uint8_t quit_import_armed;

void Update_Ntp_Status(char*) {}
void Check_Firmware_Update() {}
void Check_Rootfs_Update() {}
void Ping_Task() {}
void Ethernet_Check() {}
void Rotate_Logs() {}
void Check_Certificate() {}
void Log_Update_Result() {}
void Check_Rootfs_Version() {}
void Ping_Request(const char*) {}
void Switch_Modem_Line() {}
