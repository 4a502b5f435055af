/*
 * Works out this station's number. A configured number wins and is zero-padded when it is a short
 * run of digits. Otherwise the adapter addresses are joined into a bar-separated list and matched
 * against work_mac in the station table image; when none matches, a record is appended with a
 * number taken from the list's end. The file also defines shared menu, language and baud settings
 * as atomics.
 */
#include "common/core/StationIdentity.h"

#include "platform/device/Adapters.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"

std::atomic<int> menu_level{0};
std::atomic<int> menu_step{0};
std::atomic<int> lang_flag2{0};
std::atomic<int> baudrate{19200};

// For example, langNo 2 returns 0 with the flag set to 1, while 0 or 1 comes back unchanged with
// the flag cleared.
int ApplyLanguageRule(int langNo, int* secondFlag) {
  if (langNo > 1) {
    *secondFlag = 1;
    return 0;
  }
  *secondFlag = 0;
  return langNo;
}

std::string AdapterAddressList(const std::vector<std::string>& addresses, const std::string& programFolder) {
  std::string list;
  for (const std::string& address : addresses)
    if (list.find(address) == std::string::npos) list += "|" + address;
  if (!list.empty()) return list;

  CDbf netcard;
  if (netcard.Open(programFolder + "netcard.kuv") == 0) {
    netcard.GoTop();
    if (!netcard.IsEof()) list = netcard.GetString("mac", false);
    netcard.Close();
  }
  // The list falls back to the first netcard.kuv mac and then to a fixed zero address, so it is
  // never empty.
  if (list.empty()) list = "000000000000";
  return "|" + list;
}

std::string DerivedStationNumber(const std::string& list, std::string* shortened) {
  std::string text = list.empty() ? list : list.substr(1);
  // With several adapters the first two addresses run together here; the number is
  // then the end of the text, as every station of the shop already derives it.
  std::size_t bar = text.find('|', 1);
  // For "|001122334455|66778899AABB" the text becomes "00112233445566778899AABB" and the number
  // "AABB"; only the first bar is removed.
  if (bar != std::string::npos && bar > 0) text.erase(bar, 1);
  if (shortened) *shortened = text;
  return text.size() > 4 ? text.substr(text.size() - 4) : text;
}

std::string FindStationNumber(CFile* stationImage, const std::string& list) {
  CMemDbf cursor;
  cursor.Attach(stationImage);
  cursor.GoTop();
  bool found = false;
  while (!cursor.IsEof()) {
    // A record matches when its work_mac text appears anywhere in the list.
    if (list.find(cursor.GetString("work_mac", true)) != std::string::npos) {
      found = true;
      break;
    }
    cursor.Skip(1);
  }
  if (!found) {
    std::string shortened;
    std::string number = DerivedStationNumber(list, &shortened);
    // The cursor stays on the appended record, so the read below returns the derived number.
    cursor.AppendBlank();
    cursor.SetString("work_no", number);
    cursor.SetString("work_namc", shortened);
    cursor.SetString("work_name", shortened);
    cursor.SetString("work_memo", shortened);
    cursor.SetString("work_mac", shortened);
  }
  std::string number = cursor.GetString("work_no", false);
  cursor.Detach();
  return number;
}

std::string ForcedStationNumber(const std::string& configured) {
  bool digits = !configured.empty() && configured.size() < 4;
  for (char c : configured) digits = digits && c >= '0' && c <= '9';
  // "7" becomes "0007", while "12345" and "A1" come back unchanged.
  return digits ? std::string(4 - configured.size(), '0') + configured : configured;
}

std::string StationNumber(CFile* stationImage, const std::string& programFolder, std::string* list,
                          const std::string& sysfsRoot) {
  std::string forced = ConfiguredStationNumber();
  if (!forced.empty()) {
    // A configured number uses no adapters, so the caller gets an empty list.
    if (list) list->clear();
    return ForcedStationNumber(forced);
  }
  std::string addresses = AdapterAddressList(AdapterAddresses(sysfsRoot), programFolder);
  if (list) *list = addresses;
  return FindStationNumber(stationImage, addresses);
}
