#include "web/status/status_render.h"

#include <cstdio>

#include "common/shm.h"
#include "common/unit_type.h"
#include "common/shm_field.h"
#include "common/text_numbers.h"
#include "common/text_table.h"
#include "web/common/cgi_image.h"
#include "web/common/cgi_session.h"
#include "web/common/web_rights.h"
#include "web/status/status_bodies.h"
#include "web/status/status_format.h"
#include "web/status/status_later.h"
#include "web/status/status_nav.h"
#include "web/status/status_request.h"
#include "web/common/cgi_pages.h"

namespace {

void Print_Redirect(const char* title, const char* target, unsigned unit) {
  printf("<html>\r\n<head>\r\n<title>%s</title>\r\n<meta http-equiv=\"refresh\" content=\"0; URL=%s%.2u01%.2u%.10u\">\r\n"
         "</head>\r\n<body>\r\n</body>\r\n</html>\r\n",
         title, target, (unit + 1) & 0xFFu, static_cast<unsigned>(request_user_slot), request_session);
}

bool Is_Config_Redirect(unsigned page) {
  return (page >= 103 && page <= 109) || page == 122 || page == 124 || (page >= 132 && page <= 168) ||
         page == 172 || page == 174 || page == 178 || (page >= 182 && page <= 199) || page == 212 || page == 214;
}

// Page 169: the user's own layout bit flips and the user table goes back.
// Only for a user who may see the unit: the word holds every user's bit,
// and its change mark makes nrv_main save the user file.
void Toggle_Layout() {
  cgi_image.user_table.view_options[0] ^= 1u << ((request_user_slot - 1) & 31);
  users_dirty = true;
  Note_Record_Change(RECORD_OWED_USERS);
}

// A unit page by the unit type its number names (108 + type or 198 + type).
void Print_Unit_Body(unsigned page, unsigned unit, unsigned index, unsigned vam_flag) {
  unsigned type = page >= STS_PAGE_UNIT_AUTO_BASE ? page - STS_PAGE_UNIT_AUTO_BASE : page - STS_PAGE_UNIT_BASE;
  switch (type) {
    case UNIT_TYPE_IO: Show_Io_Unit(page, unit); break;
    case UNIT_TYPE_ACCESS: Show_Access_Unit(page, unit); break;
    case UNIT_TYPE_CLIMATE: Show_Climate_Unit(page, unit); break;
    case UNIT_TYPE_FAN_CONTROL: Show_Fan_Control(page, unit); break;
    case UNIT_TYPE_COOLING: Show_Cooling(page, unit, index); break;
    case UNIT_TYPE_LIQUID_COOLING: Show_Liquid_Cooling(page, unit); break;
    case UNIT_TYPE_QEL_4:
    case UNIT_TYPE_QEL_8:
    case UNIT_TYPE_QEL_6:
    case UNIT_TYPE_QEL_8X:
    case UNIT_TYPE_QEL_SX:
    case UNIT_TYPE_QEL_6X: Show_Power_Modules(page, unit); break;
    case UNIT_TYPE_QEL_M: Show_Power_Main(page, unit, 0); break;
    case UNIT_TYPE_QEL_32: Show_Power_Main(page, unit, 1); break;
    case UNIT_TYPE_QEL_S: Show_Power_Modules_S(page, unit, 0); break;
    case UNIT_TYPE_QEL_SB: Show_Power_Modules_S(page, unit, 1); break;
    case UNIT_TYPE_WIRELESS_16: Show_Wireless_16(page, unit); break;
    case UNIT_TYPE_VAM: Show_Vam_Page(0, unit, index, vam_flag); break;
    case UNIT_TYPE_WIRELESS_32: Show_Wl32_Page(page, unit); break;
    case UNIT_TYPE_QEL_23: Show_Wl32_Devices(page, unit, index); break;
    default: break;
  }
}

// The VAM views of pages 171..179 by page.
unsigned Vam_View(unsigned page) {
  switch (page) {
    case 171: return 1;
    case 173: return 2;
    case 175: return 4;
    case 176: return 5;
    default: return 9;
  }
}

}  // namespace

void Print_Info_Page(int text) {
  char style[STYLE_ROOM];
  Background_Style(style, sizeof style, 3);
  printf("<html>\r\n<head>\r\n<title>NRV-LX/HB2 %s</title>\r\n"
         "<link rel=\"stylesheet\" type=\"text/css\" href=\"nrv-lx.css\">\r\n</head>\r\n"
         "<body style=\"%s background-repeat:no-repeat; background-attachment:fixed; margin-top:80px; "
         "padding:0px\">\r\n<center>\r\n<h1 style=\"color:#000000; font-size:18pt\">%s</h1>\r\n</center>\r\n"
         "</body>\r\n</html>\r\n",
         Get_Text(text), style, Get_Text(text));
}

void Page_Render(unsigned page, unsigned unit, unsigned index, unsigned vam_flag) {
  page &= 0xFF;
  Nav_Set_Page(page, unit, index);
  const GeneralSettings& settings = cgi_image.general_settings;
  // The supply page shows the internal units whatever unit the query names.
  unsigned rights_unit = page == STS_PAGE_SUPPLY || page == STS_PAGE_SUPPLY + 1 ? SUPPLY_UNIT_FIRST : unit;
  rights_level = View_Rights_Level(cgi_image.user_table, settings.web_mode, request_user_slot, rights_unit);
  Print_Cgi_Header(page == 170);  // the rack page frames the rack picture
  if (settings.web_mode == WEB_MODE_OFF) {
    Print_Info_Page(TEXT_NO_RIGHTS);
    return;
  }
  if (page >= 100 && page <= 102) {
    Show_Overview(page, unit, index);
    return;
  }
  if (page == STS_PAGE_REDIRECT_HOME) {
    Print_Redirect("NRV-LX/HB2", "nrvstatus.cgi?100", unit);
    return;
  }
  if (Is_Config_Redirect(page)) {
    Print_Redirect("NRV-LX", "nrvget.cgi?47", unit);
    return;
  }
  // The rack picture and the tag list show a unit as its other pages do:
  // only to a user with the view right on it.
  if (rights_level == 0) {
    Print_Info_Page(TEXT_NO_RIGHTS);
    return;
  }
  if (page == 170 && Unit_Is_Bus(unit)) {
    if ((cgi_image.set_requests[unit][SLOT_CGI].view_select >> 4) == 0) {
      Print_Rack_Picture(unit, index);
    } else {
      Print_Tag_List(unit, index);
    }
    return;
  }
  if (page == 169) {
    Toggle_Layout();
    Show_Wl32_Page(119, unit);
  } else if (page == 171 || page == 173 || page == 175 || page == 176 || page == 179) {
    Show_Vam_Page(Vam_View(page), unit, index, vam_flag);
  } else if (page == STS_PAGE_SUPPLY || page == STS_PAGE_SUPPLY + 1) {
    Show_Supply_Units(page);
  } else if ((page >= 110 && page <= 131) || (page >= 200 && page <= 221)) {
    Print_Unit_Body(page, unit, index, vam_flag);
  }
}
