#include "web/common/cgi_program.h"

const CgiProgram STATUS_PROGRAM = {
    250,
    "<title>Sign</title>\n",
    "\t\ttop.window.location=\"nrvlogin.cgi?%.3u0101000000000000\";",
    true,
    true,
};

const CgiProgram CONFIG_PROGRAM = {
    128,
    "<title>Error</title>\n",
    "\t\ttop.window.location=\"nrvlogin.cgi?%.2u0101000000000000\";",
    false,
    false,
};

const CgiProgram* cgi_program = &STATUS_PROGRAM;
