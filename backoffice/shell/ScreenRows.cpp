// How the six maintenance screens differ within their one frame, as data.
#include "backoffice/shell/MaintScreen.h"
#include "backoffice/shell/State.h"

namespace bex {

namespace {

using O = Operator;
using I = Images;

// page, second group, selection, refuse empty, also last, row code, marking, highlight
ScreenPage P(int page, int group, int selection, bool refuseEmpty, bool alsoLast, bool marking, int highlight,
             bool rowCode = false) {
  return ScreenPage{page, group, selection, refuseEmpty, alsoLast, rowCode, marking, highlight};
}

ScreenRow Foodcard() {
  ScreenRow r;
  r.name = "CFoodcard";
  r.template_id = 137;
  // Every page refuses a line without a key; the last selection takes every key.
  r.pages = {P(11, 111, 0, true, true, false, 0), P(12, 112, 1, true, true, true, 1),
             P(13, 113, 2, true, true, true, 2),  P(14, 114, 4, true, true, true, 4),
             P(15, 115, 3, true, true, true, 3),  P(16, 113, 5, true, true, true, 5),
             P(17, 113, 0, true, true, false, 0), P(18, 118, 2, true, true, true, 2)};
  r.page_keys = {{113, 12}, {114, 13}, {115, 14}, {116, 15}, {117, 16}, {118, 17}};
  r.plus_keeps_code = true;
  r.selections = {"", "", "*", "*", "*", ""};
  r.write_right = &O::food_repl;
  r.tables = {&I::food, &I::foodfeel, &I::foodgrp, &I::foodkind, &I::fooddept, &I::need, &I::needfeel, &I::feel};
  return r;
}

ScreenRow Leaguer() {
  ScreenRow r;
  r.name = "CLeaguer";
  r.template_id = 136;
  r.pages = {P(21, 121, 0, true, true, true, 0), P(22, 122, 1, true, true, true, 1)};
  r.page_keys = {{113, 22}};
  r.repaint_last = true;
  r.selections = {"", "", "", "", "", ""};
  r.last_selection = "*";
  r.write_right = &O::leag_repl;
  r.tables = {&I::leaguer, &I::leagrp};
  return r;
}

ScreenRow Manager() {
  ScreenRow r;
  r.name = "CManager";
  r.template_id = 140;
  // Page 42 keeps the row code of the detail row clicked, even an empty one.
  r.pages = {P(41, 141, 0, true, false, true, 0), P(42, 142, 1, false, false, true, 1, true)};
  r.page_keys = {{113, 42}};
  r.paint_on_first_tick = true;
  r.selections = {"*", "*", "*", "", "", ""};
  r.write_right = &O::bexe_repl;
  r.tables = {&I::manager};
  return r;
}

ScreenRow Worker() {
  ScreenRow r;
  r.name = "CWorker";
  r.template_id = 135;
  r.pages = {P(31, 131, 0, true, true, true, 0), P(32, 132, 1, false, true, true, 1),
             P(33, 133, 1, false, true, true, 1)};
  r.page_keys = {{113, 32}, {38, 33}};
  r.repaint_last = true;
  r.paint_on_first_tick = true;
  r.selections = {"*", "*", "*", "", "", ""};
  r.last_selection = "*";
  r.write_right = &O::staff_repl;
  r.tables = {&I::worker, &I::foodkind};
  return r;
}

ScreenRow Room() {
  ScreenRow r;
  r.name = "CRoom";
  r.template_id = 139;
  // A page change highlights the second selection, which no line holds.
  r.pages = {P(51, 151, 0, true, true, true, 1), P(52, 152, 0, false, true, true, 1),
             P(53, 152, 0, false, true, true, 1)};
  r.page_keys = {{113, 52}, {115, 53}};
  r.repaint_last = true;
  r.selections = {"*", "*", "*", "", "", ""};
  r.last_selection = "*";
  r.write_right = &O::room_repl;
  r.tables = {&I::room, &I::readroom, &I::roomstyl, &I::floor};
  return r;
}

ScreenRow System() {
  ScreenRow r;
  r.name = "CSystem";
  r.template_id = 138;
  // A page change highlights the last selection, which the screen sets by where it came
  // from; page 87 is a branch of page 86.
  for (int page = 81; page <= 87; ++page) r.pages.push_back(P(page, 181, 0, false, true, true, ScreenPage::kLast));
  r.pages.back().branch = true;
  r.page_keys = {{113, 82}, {114, 83}, {115, 84}, {116, 85}, {117, 86}};
  r.repaint_last = true;
  r.selections = {"*", "*", "*", "", "", ""};
  r.last_selection = "*";
  r.write_right = &O::sys_repl;
  r.tables = {&I::payment, &I::worktime, &I::weather, &I::reason, &I::agiotype, &I::foodagio, &I::accounts};
  return r;
}

}  // namespace

const ScreenRow& ScreenRowOf(ScreenId id) {
  static const ScreenRow rows[] = {Foodcard(), Leaguer(), Manager(), Worker(), Room(), System()};
  return rows[static_cast<int>(id)];
}

}  // namespace bex
