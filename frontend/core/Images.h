#pragma once
// The 73 program-wide table images, the table catalogue (the 65 loads at start-up and
// on a shop change) and the backup areas.
#include <array>
#include <vector>

#include "common/core/SharedText.h"
#include "common/core/TableImage.h"

struct TableImages {
  // Catalogue images, in load order.
  TableImage renewal;       // fresh copy, reloaded by the watcher at each look
  TableImage renewal_seen;  // this station's last-seen copy
  TableImage readroom, workroom, accounts, lockroom;
  TableImage showroom, showfood, showuser, showmsg;
  TableImage room, roomstyl, roomserv, floor;
  TableImage staff, manager, workgrp, worker, reporter;
  TableImage leagrp, leaguer, leagdat, integral;
  TableImage printer, printgrp, printsvr;
  TableImage ticket_buffer;  // printinf.KUV: the kitchen ticket buffer
  TableImage bill_buffer;    // printinf.KUV: the bill print buffer
  TableImage payment, worktime, weather, reason, agiotype;
  TableImage foodname, fooddept, foodkind, food, foodterm, foodfeel, foodgrp, fooddisp;
  TableImage foodform, foodtime, foodnum, foodopen, need, needfeel, units, foodagio;
  TableImage bill_log, bill_tmp, cur_bill;
  TableImage food_log, food_tmp, cur_food;
  TableImage feel_log, feel_tmp, cur_feel;
  TableImage pay_log, pay_tmp, cur_pay;
  TableImage work_log, work_tmp, cur_work;
  TableImage room_tmp;
  // Shop settings, loaded by start-up with the whole-file load.
  TableImage station, param, shop, source, system, workshop;
  // The caller-ID book and the booking table of the chosen day.
  TableImage telphone, bookroom;
};

extern TableImages images;

struct CatalogueEntry {
  const char* description;  // shown when the load fails
  const char* file;
  SharedText* folder;
  TableImage TableImages::*image;
  bool oldsysOnly;  // loaded only while the oldsys flag is on
};

inline constexpr int kCatalogueSize = 65;
const std::array<CatalogueEntry, kCatalogueSize>& TableCatalogue();

// Every image, the catalogue's and the others (73).
std::vector<TableImage*> AllTableImages();

// One area of the backup: its keyword, its folder and its files in copy order.
struct BackupArea {
  const char* keyword;
  SharedText* folder;
  std::vector<const char*> files;
};
// In copy order: run, work, food, day.
const std::vector<BackupArea>& BackupAreas();
// The file that only counts while oldsys is on.
inline constexpr const char* kOldsysOnlyFile = "foodname.KUV";
