// SNMPv1 traps: one session per trap and receiver, one PDU, session closed.
// All identifiers are numeric, so the library loads no MIB modules and reads
// no configuration files: it behaves the same on every host.
#include "daemon/monitor/snmp_traps.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
// clang-format on

#include "common/unit_type.h"
#include "daemon/access/access_codes.h"
#include "daemon/base/shared_copy.h"

uint32_t trap_session_count;

namespace {

constexpr int RECEIVERS = 4;
constexpr int SCHEDULES = 8;
constexpr uint8_t HOLD_FIRST_RECEIVER = 16;  // schedule action codes 16..19
constexpr long GENERIC_LINK_DOWN = 2;
constexpr long GENERIC_LINK_UP = 3;
constexpr long GENERIC_ENTERPRISE = 6;
constexpr int KIND_LAST_MESSAGE = 4;
constexpr int KIND_LAST_UNIT_STATE = 8;
constexpr int KIND_SUPPLY = 9;
constexpr int VOLTAGE_INPUTS = 6;

constexpr oid ENTERPRISE[] = {1, 3, 6, 1, 4, 1, 6083, 4};
constexpr size_t ENTERPRISE_LEN = sizeof ENTERPRISE / sizeof ENTERPRISE[0];
constexpr const char* SYSTEM_OIDS[3] = {"1.3.6.1.2.1.1.4.0", "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.6.0"};
constexpr size_t OID_ROOM = 128;

// A receiver's open session with the peer name it was opened with.
struct TrapSession {
  void* handle;
  char* peer;
};

bool Receiver_Enabled(int receiver) {
  return receiver >= 0 && receiver < RECEIVERS && nrv_work.net_config.trap_enabled[receiver] != 0;
}

// Opens a v1 session to the receiver with the read community; the port is the
// peer name's (the session's own port field is gone from the library). On
// failure the library's error follows the caller's line.
bool Open_Trap_Session(int receiver, bool count, TrapSession& out) {
  const NetConfig& net = nrv_work.net_config;
  netsnmp_session session;
  snmp_sess_init(&session);
  session.version = SNMP_VERSION_1;
  session.community = reinterpret_cast<u_char*>(const_cast<char*>(net.read_community));
  session.community_len = strnlen(net.read_community, sizeof net.read_community);
  in_addr address{};
  address.s_addr = net.trap_address[receiver];
  std::string peer = std::string("udp:") + inet_ntoa(address) + ":162";
  out.peer = strdup(peer.c_str());
  session.peername = out.peer;
  out.handle = snmp_sess_open(&session);
  if (out.handle == nullptr) {
    if (count) printf("Session? %lu\n", static_cast<unsigned long>(trap_session_count));
    snmp_sess_perror("snmptrap1", &session);
    free(out.peer);
    return false;
  }
  if (count) trap_session_count++;
  return true;
}

netsnmp_pdu* New_Trap_Pdu(long generic, long specific) {
  netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_TRAP);
  pdu->version = SNMP_VERSION_1;
  // The PDU owns the copy: snmp_free_pdu frees it with the rest.
  pdu->enterprise = snmp_duplicate_objid(ENTERPRISE, ENTERPRISE_LEN);
  pdu->enterprise_length = ENTERPRISE_LEN;
  const in_addr_t agent = get_myaddr();
  memcpy(pdu->agent_addr, &agent, sizeof pdu->agent_addr);
  pdu->trap_type = generic;
  pdu->specific_type = specific;
  pdu->time = get_uptime();
  return pdu;
}

// Sends and closes: a PDU sent is the library's, one not sent is freed here.
void Send_And_Close(TrapSession& session, netsnmp_pdu* pdu) {
  if (snmp_sess_send(session.handle, pdu) == 0) snmp_free_pdu(pdu);
  snmp_sess_close(session.handle);
  free(session.peer);
}

// One binding; a failure is reported and the trap goes out without it.
void Add_Binding(netsnmp_pdu* pdu, const oid* name, size_t length, char type, const char* value) {
  const int result = snmp_add_var(pdu, name, length, type, value);
  if (result != 0) printf("add_var Fehler %d\n", result);
}

// A text of a record field, never read past the field.
void Add_Text(netsnmp_pdu* pdu, const oid* name, size_t length, const char* field, size_t room) {
  const std::string text(field, strnlen(field, room));
  Add_Binding(pdu, name, length, 's', text.c_str());
}

void Add_Number(netsnmp_pdu* pdu, const oid* name, size_t length, long value) {
  const std::string text = std::to_string(value);
  Add_Binding(pdu, name, length, 'i', text.c_str());
}

// E followed by the given sub-identifiers.
struct EnterpriseOid {
  oid ids[ENTERPRISE_LEN + 8];
  size_t length;
  EnterpriseOid(std::initializer_list<oid> tail) : ids{}, length(ENTERPRISE_LEN) {
    memcpy(ids, ENTERPRISE, sizeof ENTERPRISE);
    for (oid id : tail) ids[length++] = id;
  }
};

void Add_Message_Bindings(netsnmp_pdu* pdu, int unit, int n) {
  if (n < 1 || n > CONFIG_MESSAGES) return;
  const UnitConfig& config = nrv_work.unit_config[unit];
  const UnitStatus& status = nrv_work.unit_status[unit];
  const oid tree = static_cast<oid>(unit + 3);
  const oid instance = static_cast<oid>(n);
  const EnterpriseOid number({2, tree, 7, 2, 1, 1, instance});
  const EnterpriseOid text({2, tree, 7, 2, 1, 2, instance});
  const EnterpriseOid state({2, tree, 7, 2, 1, 3, instance});
  Add_Number(pdu, number.ids, number.length, n);
  Add_Text(pdu, text.ids, text.length, config.message_text[n - 1], CONFIG_TEXT_SIZE);
  Add_Number(pdu, state.ids, state.length, status.message_status[n - 1]);
  if (config.unit_type != UNIT_TYPE_ACCESS) return;
  // The user whose code opened the door, only in the dispatch right after it.
  if (n == 2 && status.dispatch_flag_a != 0) {
    const EnterpriseOid user({2, tree, 5, 2, 1, 5, 7});
    Add_Number(pdu, user.ids, user.length, door_user[unit][0]);
  }
  if (n == 4 && status.dispatch_flag_b != 0) {
    const EnterpriseOid user({2, tree, 5, 2, 1, 5, 8});
    Add_Number(pdu, user.ids, user.length, door_user[unit][1]);
  }
}

void Add_Unit_State_Bindings(netsnmp_pdu* pdu, int unit) {
  const UnitStatus& status = nrv_work.unit_status[unit];
  const oid tree = static_cast<oid>(unit + 3);
  const EnterpriseOid name({2, tree, 2, 0});
  const EnterpriseOid state({2, tree, 4, 0});
  Add_Text(pdu, name.ids, name.length, status.name, sizeof status.name);
  Add_Number(pdu, state.ids, state.length, status.unit_state);
}

void Add_Voltage_Bindings(netsnmp_pdu* pdu, int n) {
  if (n < 1 || n > VOLTAGE_INPUTS) return;
  const oid instance = static_cast<oid>(n);
  const EnterpriseOid number({2, 7, 8, 1, 1, instance});
  const EnterpriseOid name({2, 7, 8, 1, 2, instance});
  const EnterpriseOid state({2, 7, 8, 1, 3, instance});
  Add_Number(pdu, number.ids, number.length, n - 1);
  Add_Text(pdu, name.ids, name.length, nrv_work.general_settings.voltage_input_name[n - 1], CONFIG_TEXT_SIZE);
  Add_Number(pdu, state.ids, state.length, nrv_work.system_state.voltage_state[n - 1]);
}

// The library's own defaults would load every MIB module it finds, read
// snmp.conf files and keep its state under /var/lib/snmp.
void Set_Library_Defaults() {
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
  netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_PERSISTENT_DIR, "/var/net-snmp");
  netsnmp_set_mib_directory("");
  // Errors reach the console; the library's notes (folders it created) do not.
  netsnmp_log_handler* handler = netsnmp_register_loghandler(NETSNMP_LOGHANDLER_STDERR, LOG_WARNING);
  if (handler != nullptr) handler->token = strdup("stderr");
}

}  // namespace

int Snmp_Init() {
  Set_Library_Defaults();
  // The module list is read from the environment only: empty while the
  // library starts, the caller's own value afterwards.
  const char* mibs = getenv("MIBS");
  const std::string saved = mibs != nullptr ? mibs : "";
  setenv("MIBS", "", 1);
  init_snmp("snmpapp");
  if (mibs != nullptr) {
    setenv("MIBS", saved.c_str(), 1);
  } else {
    unsetenv("MIBS");
  }
  return 1;
}

int Send_Alarm_Trap(int kind, int receiver, int index) {
  if (!Receiver_Enabled(receiver)) return 1;
  TrapSession session{};
  if (!Open_Trap_Session(receiver, true, session)) return 0;
  netsnmp_pdu* pdu = New_Trap_Pdu(GENERIC_ENTERPRISE, kind);

  const NetConfig& net = nrv_work.net_config;
  const char* const system_texts[3] = {net.contact, net.unit_name, net.location};
  const size_t system_rooms[3] = {sizeof net.contact, sizeof net.unit_name, sizeof net.location};
  for (int i = 0; i < 3; i++) {
    oid name[OID_ROOM];
    size_t length = OID_ROOM;
    if (snmp_parse_oid(SYSTEM_OIDS[i], name, &length) == nullptr) {
      snmp_perror("oid");
      snmp_sess_close(session.handle);
      snmp_free_pdu(pdu);
      free(session.peer);
      printf("oid?\n");
      return 0;
    }
    Add_Text(pdu, name, length, system_texts[i], system_rooms[i]);
  }

  if (kind >= 1 && kind <= KIND_LAST_MESSAGE) {
    Add_Message_Bindings(pdu, kind - 1, index);
  } else if (kind > KIND_LAST_MESSAGE && kind <= KIND_LAST_UNIT_STATE) {
    Add_Unit_State_Bindings(pdu, kind - KIND_LAST_MESSAGE - 1);
  } else if (kind == KIND_SUPPLY) {
    Add_Voltage_Bindings(pdu, index);
  }
  Send_And_Close(session, pdu);
  return 1;
}

int Send_Link_Trap(uint8_t up, uint8_t receiver) {
  if (!Receiver_Enabled(receiver)) return 1;
  TrapSession session{};
  if (!Open_Trap_Session(receiver, false, session)) return 0;
  Send_And_Close(session, New_Trap_Pdu(up != 0 ? GENERIC_LINK_UP : GENERIC_LINK_DOWN, 0));
  return 1;
}

uint8_t Schedule_Allows_Unit(uint8_t receiver) {
  if (receiver >= RECEIVERS) return 1;
  for (int i = 0; i < SCHEDULES; i++) {
    const uint8_t action = nrv_work.general_settings.schedule_action[i];
    if (nrv_work.system_state.schedule_state[i] == 1 && action == HOLD_FIRST_RECEIVER + receiver) return 0;
  }
  return 1;
}
