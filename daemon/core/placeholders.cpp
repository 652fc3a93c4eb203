#include "daemon/core/placeholders.h"

#include <cstring>

#include "daemon/core/shared_copy.h"

int Write_Web_Server_Conf() { return 0; }
void Write_Ppp_Files() {}
void Start_Ppp_Dial_Out() {}
void Read_Boot_Mac_Address() {}
int Configure_Interface() { return 1; }
void Add_Default_Route() {}
void Write_Telnet_Service() {}
void Write_Ftp_Service() {}
int Set_System_Password(const char*, const char*, uint8_t) { return 0; }
int Set_Web_Password(const char*) { return 0; }
uint8_t Dhcp_Flag_File(uint8_t) { return 0; }
void Set_Ethernet_Mode(uint8_t) {}
void Restart_Web_Server() {}
uint8_t Read_Interface_Address(uint8_t) { return 0; }
uint8_t Dhcp_Succeeded() { return 0; }


void Export_Config_File() {}
void Export_User_File() {}
void Import_Config_File(uint8_t) {}
void Import_User_File() {}
void Import_Combination_File() {}
void Import_Text_File() {}

uint8_t quit_import_armed;

int Read_Option_File() { return 0; }

void Init_Clock() {}
void Clock_Task() {}
void Request_Time_Zone_Rebuild() {}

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
