/*
 * Defines the per-request page state: no item, no edit marks, nothing printed, refused or noted.
 */
#include "web/config/config_state.h"

uint8_t current_item = NO_ITEM;
uint8_t posted_switch_state = 0;
uint8_t access_dirty = 0;
uint8_t combinations_dirty = 0;
uint8_t set_requests_dirty = 0;
bool page_printed = false;
FormPosted form_posted = POST_NONE;
bool post_refused = false;
const char* page_notice = nullptr;
