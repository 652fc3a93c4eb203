// The pages of the login program: the login form from its template (language
// texts and one message) and the redirect into the status pages.
#pragma once
#include <cstdint>

constexpr const char* LOGIN_TEMPLATE = "nrvlogin.html";

// Header and the form with a message ("" for none). In the template,
// $txNNNN$ is language text NNNN and $0001$ the message.
void Print_Login_Page(const char* message);

// Header and the page that moves the browser to the overview of the session.
void Print_Login_Redirect(unsigned slot, uint32_t number);
