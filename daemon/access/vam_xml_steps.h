// What the import's document steps and its tag step share (the import's
// files only).
#pragma once
#include <cstdint>
#include <pugixml.hpp>
#include <string>

#include "daemon/access/vam_xml.h"

// Values are cut to this many characters; element content longer than that
// fails its group.
constexpr size_t VAM_XML_VALUE_CHARS = 210;

// One line of the unit's update log: language text number formatted with
// the arguments given (at most 99 characters), after its status word.
void Vam_Xml_Log(uint8_t unit, VamLogWord word, int number);
void Vam_Xml_Log(uint8_t unit, VamLogWord word, int number, int value);
void Vam_Xml_Log(uint8_t unit, VamLogWord word, int number, const char* text);
void Vam_Xml_Log(uint8_t unit, VamLogWord word, int number, int value, const char* text);

// A value as the import compares it: allowed characters only (line breaks
// kept), at most VAM_XML_VALUE_CHARS of them.
std::string Vam_Xml_Filtered(const char* value);

// Decimal integer from the start of the value, saturated to 32 bits.
int32_t Vam_Xml_Number(const std::string& v);

// Tenths of an ampere: the integer part and one digit after "." or ",",
// signed, saturated to 32 bits.
int32_t Vam_Xml_Tenths(const std::string& v);

// The groups of one tag: the requests it raises, its log lines.
void Import_Vam_Tag(uint8_t unit, pugi::xml_node tag);
