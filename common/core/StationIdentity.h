#pragma once
// Which station this machine is, and the station settings start-up takes from the
// station's param.KUV record. The lookups are free functions on table images, so the
// back office finds its station by the very same rule.
//
// The station number is the station configuration's "station" when it sets one;
// otherwise the first station.KUV record whose work_mac is part of the machine's
// adapter-address list, and without such a record a number derived from the list.
#include <atomic>
#include <string>
#include <vector>

class CFile;

// ---- Station settings (param.KUV), set by start-up before any other thread exists ----

// The start command of the main menu (sys_func, sys_proc).
extern std::atomic<int> menu_level;
extern std::atomic<int> menu_step;
// 1 when the station's lang_no is above 1: texts come from the third language column.
// (lang_flag, the second-language flag, lives with the session state.)
extern std::atomic<int> lang_flag2;
// The bill port's rate as configured; 19200 until it is read.
extern std::atomic<int> baudrate;

// The language rule: a lang_no above 1 means the first language with the third-language
// texts (*secondFlag 1, result 0); any other value is used as it is (*secondFlag 0).
int ApplyLanguageRule(int langNo, int* secondFlag);

// ---- Station identity ----

// The adapter-address list: for each address not yet in the list, "|" and the address
// (12 upper-case hexadecimal digits), in the order given. With no address at all: "|"
// and the mac field of the first record of programFolder + "netcard.kuv" (untrimmed),
// or "|000000000000" when that table is missing or gives nothing.
std::string AdapterAddressList(const std::vector<std::string>& addresses, const std::string& programFolder);

// The number a station without a record of its own gets: the list without its leading
// bar and without the next bar after it, then the last four characters of that text.
// *shortened receives the text the number was cut from.
std::string DerivedStationNumber(const std::string& list, std::string* shortened = nullptr);

// Walks the station image from its first record to the first record whose work_mac,
// trimmed, is part of the list (a blank work_mac matches every list). Without one, a
// record is appended to the image only (never to the file) with the derived number as
// work_no and the shortened list in work_namc, work_name, work_memo and work_mac.
// The result is that record's work_no, untrimmed.
std::string FindStationNumber(CFile* stationImage, const std::string& list);

// A configured station number as a work_no: a number of fewer than four digits gets
// leading zeros ("1" -> "0001"); anything else is taken as written.
std::string ForcedStationNumber(const std::string& configured);

// This machine's station number: the configured one, else found in the station image by
// the machine's adapter addresses (programFolder holds netcard.kuv). *list, when given,
// receives the adapter-address list (empty for a configured number); sysfsRoot is the
// folder of the machine's network adapters.
std::string StationNumber(CFile* stationImage, const std::string& programFolder, std::string* list = nullptr,
                          const std::string& sysfsRoot = "/sys/class/net");
