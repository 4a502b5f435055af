#pragma once
// The program-wide texts that every screen shares: station, shop and folders, the
// operator, the current room, fixed codes, ticket titles, the language texts and the
// date and status texts. Each is one SharedText for the life of the process; readers
// take a copy (Get), writers replace it whole (Set).
#include <string>

#include "common/core/SharedText.h"

// Station, shop and folders.
extern SharedText station_no;
extern SharedText shop_grp;
extern SharedText shop_no;      // as stored in workshop.KUV, trailing blanks kept
extern SharedText shop_jc;
extern SharedText work_path;
extern SharedText sys_path;     // read, never used by the front end
extern SharedText system_dir;   // the system-files directory: station, param, shop, source, system
extern SharedText program_dir;  // the program file's folder, with a trailing backslash
extern SharedText book_dir;     // root of the booking day folders
extern SharedText run_path;
extern SharedText food_path;
extern SharedText day_path;
extern SharedText tmp_path;
extern SharedText prn_path;
extern SharedText his_path;
extern SharedText hzk_path;
extern SharedText bat_path;
extern SharedText help_path;    // read, never used
extern SharedText billport;
extern SharedText area_list;    // the station's area codes separated by blanks; empty: all
extern SharedText port_printer_no;

// Operator (the log-in routines own their rules).
extern SharedText user_no;
extern SharedText login_pass;
extern SharedText user_name;
extern SharedText disp_name;

// Current room (the room lock code owns its rules).
extern SharedText cur_room_no;
extern SharedText cur_room_name;
extern SharedText cur_room_namc;
extern SharedText cur_room_disp;
extern SharedText cur_style_no;
extern SharedText cur_style_disp;
extern SharedText cur_floor_no;
extern SharedText cur_floor_disp;
extern SharedText cur_style_name;
extern SharedText cur_style_namc;
extern SharedText cur_floor_name;
extern SharedText cur_floor_namc;
extern SharedText hold_path;
extern SharedText poll_text;

// Fixed codes and words.
extern const std::string cash_pay_no;
extern const std::string cash_pay_namc;
extern const std::string cash_pay_name;
extern const std::string poll_unit_namc;
extern const std::string poll_unit_name;
extern SharedText noticket_no;  // "XX" after start-up
extern SharedText billprn_no;   // "LL" after start-up

// Ticket titles, set at start-up.
extern SharedText title_order;
extern SharedText title_transfer;
extern SharedText title_total;
extern SharedText title_cancel;
extern SharedText title_cancel_total;

// Texts of the chosen language, each named by its source.KUV key.
extern SharedText grpstr;
extern SharedText ltdstr;
extern SharedText clostr;
extern SharedText viewtitle;
extern SharedText cashtitle;
extern SharedText pagedown;
extern SharedText pageup;
extern SharedText foodnumstr;
extern SharedText foodnostr;
extern SharedText foodnamestr;
extern SharedText openfileerrstr;
extern SharedText fileisunlockerrstr;
extern SharedText invoice;

// Date and status texts.
extern SharedText date_text;
extern SharedText time_text;
extern SharedText week_text;
extern SharedText status_text;
extern SharedText capture_text;  // keys of a card-reader burst

// The fixed defaults start-up puts in place before source.KUV replaces the language
// texts: ticket titles, the two special printer codes and the language texts
// (secondLanguage: the station's lang_flag is set).
void SetStartupDefaults(bool secondLanguage);

// The language texts by their source.KUV key (nullptr for an unknown key).
SharedText* LanguageText(const std::string& key);
