/*
 * Loads, converts, defaults and saves the network settings record held in nrv_work.net_config, and
 * at start-up brings the DHCP flag file and the interface in line with it. Load_Net_Config reads
 * through Read_Net_Config. That function either takes a current-format body whole, or reads an
 * older layout and runs the conversion steps from that layout's first step through step 4.
 * Anything unreadable falls to Set_Net_Defaults, and any status other than FS_OK leads to a save.
 * Step_Defaults is shared by conversion and by the full defaults, so both give the later fields
 * the same values.
 */
#include "daemon/services/net_config_file.h"

#include <cstdio>
#include <cstring>

#include "common/shm.h"
#include "common/shm_field.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "daemon/records/factory_defaults.h"
#include "daemon/services/net_items.h"
#include "daemon/services/net_text.h"
#include "daemon/services/net_services.h"
#include "daemon/records/record_file.h"
#include "daemon/base/reboot_ask.h"
#include "daemon/base/run_command.h"
#include "daemon/base/shared_copy.h"
#include "daemon/records/record_saves.h"
#include "daemon/records/event_log.h"

namespace {

constexpr uint32_t CURRENT_AFTER = 0x20080210;
constexpr uint8_t OLD_HARDWARE_GENERATION = 2;

// One older on-disk layout: the header Date_Code that marks it, the bytes of body it holds, the
// first conversion step it needs, and the console banner printed when it is converted.
struct OldNetLayout {
  uint32_t date;
  uint32_t body;
  uint8_t first_step;
  const char* banner;
};

// Looked up by exact Date_Code. Conversion starts at the layout's first_step and runs every step
// up to 4, so a file of the first layout gets all four steps and one of the last layout gets only
// step 4.
const OldNetLayout old_layouts[] = {
    {0x20041029, 504, 1, "Update NET.CFG\n\r"},
    {0x20051122, 808, 2, "Update NET.CFG (2)\n\r"},
    {0x20070222, 852, 3, "Update NET.CFG (2)\n\r"},
    {0x20070403, 1164, 4, "Update NET.CFG (3)\n\r"},
};

template <size_t N>
void Put(char (&field)[N], const char* text) {
  // The length is bounded to N - 1, so the field always keeps a terminator, and the memset zeroes
  // the tail so no stale bytes reach the saved file. With N of 8 and "3.5.0", five bytes are
  // copied and three are zeroed.
  size_t n = strnlen(text, N - 1);
  memcpy(field, text, n);
  memset(field + n, 0, N - n);
}

// A secret or community from the factory file, checked as the import checks
// it; missing or refused leaves the field empty.
template <size_t N>
void Put_Factory(char (&field)[N], const FactoryDefaults& fd, const char* key, NetItemKind kind) {
  memset(field, 0, N);
  const char* value = Factory_Value(fd, key);
  // A value that does not fit with its terminator is refused whole rather than cut, which leaves
  // the field all zero.
  if (!value || strlen(value) >= N || !Net_Text_Allowed(kind, value)) {
    Report_Factory_Unset(key);
    return;
  }
  memcpy(field, value, strlen(value));
}

void Ask_Network_Reload() {
  // Raises the daemon slot's tz_request byte; with no shared segment attached, nothing is asked.
  if (shared_segment) Shm_Put_Byte(&shared_segment->client_slots[SLOT_DAEMON].tz_request, 1);
}

// Reads the file into net: FS_OK, or the status word to print; *defaults
// when the record must be set to its defaults.
FileStatus Read_Net_Config(NetConfig& net, bool* defaults) {
  FILE* file;
  RecordFileHeader header;
  FileStatus status = Open_Record_File(NET_CONFIG_PATH, &file, &header);
  if (status != FS_OK) {
    *defaults = true;
    return status;
  }
  // Zeroed so that a shorter old layout leaves every field past its body at zero before the
  // conversion steps fill them.
  NetConfig read = {};
  if (header.magic != NET_CONFIG_MAGIC) {
    status = FS_INVALID;
  } else if (header.Date_Code > CURRENT_AFTER && header.format == NET_CONFIG_FORMAT) {
    // A current file is read whole; a short read gives FS_READ_FAILED and so leads to defaults.
    status = fread(&read, 1, sizeof read, file) == sizeof read ? FS_OK : FS_READ_FAILED;
  } else {
    status = FS_INCOMPATIBLE;
    printf("NET.CFG Date_Code:%x\n\r", header.Date_Code);
    // A Date_Code with no matching entry leaves FS_INCOMPATIBLE, which ends in defaults.
    for (const OldNetLayout& layout : old_layouts) {
      if (layout.date != header.Date_Code) continue;
      // On hardware of generation OLD_HARDWARE_GENERATION the step-4 layout is not converted; the
      // loop ends with FS_INCOMPATIBLE, so defaults are set.
      if (layout.first_step == 4 && nrv_work.system_state.hw_generation == OLD_HARDWARE_GENERATION) break;
      size_t got = fread(&read, 1, layout.body, file);
      if (got != layout.body) {
        printf("NET.CFG size:%d in file:%d\n\r", static_cast<int>(got), static_cast<int>(layout.body));
        status = FS_READ_FAILED;
        break;
      }
      printf("%s", layout.banner);
      // Copied before the steps, because Step_Defaults writes into nrv_work.net_config rather than
      // into net. When net is that working copy, as Load_Net_Config passes it, the steps then fill
      // in the converted record.
      net = read;
      for (uint8_t step = layout.first_step; step <= 4; step++) Netdata_Update(step);
      status = FS_UPDATED;
      break;
    }
  }
  fclose(file);
  // Only a fully read current record is copied here; an updated one was copied before its steps,
  // and copying it again would undo them.
  if (status == FS_OK) net = read;
  // Nothing usable was read: an all-zero record would leave the unit unreachable.
  if (status != FS_OK && status != FS_UPDATED) *defaults = true;
  return status;
}

}  // namespace

namespace {

// The defaults of the fields that the older layouts lack, by conversion step.
void Step_Defaults(uint8_t step, const FactoryDefaults& fd) {
  NetConfig& net = nrv_work.net_config;
  switch (step) {
    case 1:
      net.ntp_enabled = 0;
      net.tz_index = 13;
      net.ntp_interval = 24;
      Put(net.ntp_server[0], "0.0.0.0");
      Put(net.ntp_server[1], "0.0.0.0");
      Put(net.dst_start, "3.5.0");
      Put(net.dst_end, "10.5.0");
      net.ssl = 0;
      net.https_port = 443;
      net.ethernet_mode = 0;
      net.ppp_dial_in = 0;
      Put(net.dial_in_local, "10.0.0.1");
      Put(net.dial_in_remote, "10.0.0.2");
      Put(net.msn, "");
      Put(net.callback_number, "");
      Put(net.dial_in_user, "nrv");
      Put_Factory(net.dial_in_password, fd, "net_dialin_password", ITEM_PASSWORD);
      net.ppp_dial_out = 0;
      Put(net.dial_out_local, "10.0.0.10");
      Put(net.dial_out_remote, "10.0.0.11");
      Put(net.dial_out_user, "nrv");
      Put_Factory(net.dial_out_password, fd, "net_dialout_password", ITEM_PASSWORD);
      net.modem_type = 0;
      // Step 1 sets the time-zone, NTP and dial-in fields, so it asks for a reload; the later
      // steps ask none.
      Ask_Network_Reload();
      break;
    case 2:
      net.snmp_version = 0;
      Put(net.snmp_user, "nrv");
      Put_Factory(net.snmp_password, fd, "net_snmpv3_password", ITEM_PASSWORD);
      break;
    case 3:
      Put(net.smtp_server, "");
      net.smtp_auth = 0;
      Put(net.smtp_user, "");
      Put(net.smtp_password, "");
      Put(net.mail_sender, "");
      Put(net.mail_reply_to, "");
      for (auto& recipient : net.mail_recipient) Put(recipient, "");
      net.mail_unit_messages = 0;
      break;
    case 4:
      Put(net.syslog_server[0], "");
      Put(net.syslog_server[1], "");
      net.syslog_facility = 0;
      net.remote_logging = 0;
      break;
    default:
      break;
  }
}

}  // namespace

void Netdata_Update(uint8_t step) {
  printf("Netdata_Update(%d)\n\r", step);
  // The factory file is loaded anew on each call, so converting the first layout loads it four
  // times.
  FactoryDefaults fd;
  Load_Factory_Defaults(&fd);
  Step_Defaults(step, fd);
  fflush(stdout);
}

void Set_Net_Defaults() {
  NetConfig& net = nrv_work.net_config;
  // Zeroed first, so every field not set below or by a step is 0.
  memset(&net, 0, sizeof net);
  FactoryDefaults fd;
  Load_Factory_Defaults(&fd);
  net.defaults_mark = 1;
  net.ftp_enabled = 1;
  net.telnet_enabled = 1;
  Put_Factory(net.read_community, fd, "net_community", ITEM_NAME);
  // The write and trap communities copy the read one, including its zero tail, so a refused
  // factory community leaves all three empty.
  memcpy(net.write_community, net.read_community, sizeof net.write_community);
  memcpy(net.trap_community, net.read_community, sizeof net.trap_community);
  Put(net.unit_name, "Name of the Unit");
  Put(net.contact, "Contact Person");
  Put(net.location, "Location of the Unit");
  Put(net.web_user, "nrv");
  Put_Factory(net.web_password, fd, "net_web_password", ITEM_PASSWORD);
  Put(net.ip_address, "192.168.0.190");
  Put(net.netmask, "255.255.255.0");
  Put(net.gateway, "0.0.0.0");
  Put_Factory(net.nrv_password, fd, "net_nrv_password", ITEM_PASSWORD);
  Put_Factory(net.admin_password, fd, "net_admin_password", ITEM_PASSWORD);
  net.http_port = 80;
  // Every later field has the default its conversion step gives it.
  for (uint8_t step = 1; step <= 4; step++) Step_Defaults(step, fd);
  // The SMTP password has no factory value unless the file gives one.
  const char* smtp = Factory_Value(fd, "net_smtp_password");
  // Applied after the steps, because step 3 clears smtp_password and would blank it if it were set
  // earlier. A missing, too long or refused value leaves it empty.
  if (smtp && strlen(smtp) < sizeof net.smtp_password && Net_Text_Allowed(ITEM_PASSWORD, smtp)) Put(net.smtp_password, smtp);
  Ask_Network_Reload();
  fflush(stdout);
}

void Save_Net_Config() {
  RecordFileHeader header{NET_CONFIG_DATE, NET_CONFIG_FORMAT, NET_CONFIG_MAGIC, NET_CONFIG_SIZE};
  RecordBlock block{&nrv_work.net_config, sizeof nrv_work.net_config};
  // The record holds passwords in clear.
  Note_Record_Save(SAVED_NET_CONFIG,
                   Write_Record_File(NET_CONFIG_PATH, NET_CONFIG_PATH, header, &block, 1, RECORD_MODE_PRIVATE));
  Export_Net_Text();
}

void Load_Net_Config() {
  NetConfig& net = nrv_work.net_config;
  bool defaults = false;
  FileStatus status = Read_Net_Config(net, &defaults);
  // Runs before the defaults decision; Set_Net_Defaults overwrites the whole record anyway, so
  // this matters for a read or converted record.
  Sanitise_Net_Config(net);
  if (status != FS_OK) {
    if (defaults) Set_Net_Defaults();
    // Saved for every status other than FS_OK. An FS_UPDATED record is written back with
    // NET_CONFIG_DATE, which is above CURRENT_AFTER, so the next start reads it whole.
    Save_Net_Config();
    Print_File_Status(NET_CONFIG_PATH, status);
  }
  if (shared_segment) {
    for (ClientSlot& slot : shared_segment->client_slots) Shm_Put_Byte(&slot.net_reload, 0);
  }
  fflush(stdout);
}

void Reconcile_Dhcp() {
  NetConfig& net = nrv_work.net_config;
  const uint8_t flag = Dhcp_Flag_File(0);
  // A flag above 1 means the file could not be read, and the record is then not pushed to it.
  if (flag > 1) {
    printf("DHCP flag file unreadable, left as it is\n\r");
  } else if (flag != net.dhcp) {
    // The board restarts only once the file surely says what the record says.
    if (Dhcp_Flag_File(1) != net.dhcp || Dhcp_Flag_File(0) != net.dhcp) {
      // When either the write or the read-back disagrees, the run goes on below. The flag is then
      // not matched with the record, so the interface is set from the record.
      printf("DHCP flag file not written, no restart\n\r");
    } else {
      // Example: the file says 0 and the record says 1. The write and the read-back both give 1,
      // so the DHCP-on event is logged, a reboot is asked, and nothing else is configured in this
      // run.
      Add_Event(Get_Text(net.dhcp ? TEXT_EV_DHCP_ON : TEXT_EV_DHCP_OFF), 1);
      Ask_Reboot();
      return;
    }
  }
  // An address is taken from DHCP only when the file and the record both say 1, DHCP reported
  // success and the interface has a non-zero address. In that case only the web server restarts
  // and changed is set.
  if (flag == 1 && net.dhcp == 1 && Dhcp_Succeeded() && Read_Interface_Address(0) != 0) {
    net.changed = 1;
    Restart_Web_Server();
  } else {
    // Otherwise the static address and the default route come from the record.
    Configure_Interface();
    Add_Default_Route();
  }
  fflush(stdout);
}
