#pragma once
// The food editors' tests on the demo installation: prompts answered on the headless
// kit and noted, the menu tables read back from disk and from their images, the
// counters of renewal.kuv.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backoffice/shell/Enterhz.h"
#include "backoffice/shell/Login.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"
#include "common/core/Proc.h"
#include "tests/backoffice/shell/BexFixture.h"
#include "tests/support/KuvTables.h"

namespace foodtest {

namespace hl = ui::headless;

inline std::string U(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The text entry's "正确" on the centred dialog.
inline const CPoint kConfirm((800 - 408) / 2 + 280, (600 - 328) / 2 + 280);

// A prompt seen: its mode (-1 the text entry) and its message.
struct Seen {
  int mode;
  std::string text;
};
using Script = std::function<void()>;

// Queues: note the prompt in front, then answer it.
inline void Answer(std::vector<Seen>* seen, const Script& script) {
  hl::Call([seen] {
    CDialog* top = ui::Kit::Get().Top();
    if (auto* prompt = dynamic_cast<bex::CLogin*>(top)) {
      seen->push_back({prompt->prompt_mode, prompt->prompt_mode == 91 ? prompt->message : prompt->message_fill});
    } else if (dynamic_cast<bex::CEnterhz*>(top)) {
      seen->push_back({-1, ""});
    } else {
      seen->push_back({0, "no prompt"});
    }
  });
  script();
}
inline Script Keys(const std::string& keys) {
  return [keys] {
    for (char c : keys) hl::Key(static_cast<UINT>(c));
  };
}
inline Script Esc() { return [] { hl::Key(VK_ESCAPE); }; }
inline Script Enter() { return [] { hl::Key(VK_RETURN); }; }
// The text entry emptied, the text typed, "正确".
inline Script Text(const std::string& text) {
  return [text] {
    for (int i = 0; i < 24; ++i) hl::Key(VK_BACK);
    if (!text.empty()) hl::Type(text);
    hl::Click(kConfirm.x, kConfirm.y);
  };
}

inline std::string FoodPath(const std::string& name) { return bex::state().folders.food_path + "\\" + name; }

// A field of the first live record whose key field holds the key, on disk ("<none>" when
// none).
inline std::string OnDisk(const std::string& table, const std::string& key, const std::string& field,
                          const std::string& keyField = "food_no") {
  CDbf t;
  if (t.Open(FoodPath(table)) != 0) return "<not opened>";
  t.GoTop();
  const bool found = t.RecordCount() > 0 && t.Locate(keyField, '=', key) == 0;
  std::string value = found ? t.GetString(field, true) : "<none>";
  t.Close();
  return value;
}
inline int CountOnDisk(const std::string& table, const std::string& key, const std::string& keyField = "food_no") {
  CDbf t;
  if (t.Open(FoodPath(table)) != 0) return -1;
  int n = 0;
  t.GoTop();
  for (int f = t.RecordCount() > 0 ? t.Locate(keyField, '=', key) : 1; f == 0; f = t.LocateNext(keyField, '=', key))
    ++n;
  t.Close();
  return n;
}
// The same in an image.
inline std::string InImage(TableImage& image, const std::string& key, const std::string& field,
                           const std::string& keyField = "food_no") {
  CMemDbf c;
  c.Attach(&image);
  c.GoTop();
  if (c.GetCount() == 0 || c.Locate(keyField, '=', key) != 0) return "<none>";
  return c.GetString(field, true);
}
// Every record's key field on disk, in record order, joined by '/'.
inline std::string KeysOnDisk(const std::string& table, const std::string& field) {
  CDbf t;
  if (t.Open(FoodPath(table)) != 0) return "<not opened>";
  std::string out;
  for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1)) out += t.GetString(field, true) + "/";
  t.Close();
  return out;
}

// The table's counter in renewal.kuv; 0 when it has no record.
inline int Published(const std::string& table) {
  CDbf t;
  if (t.Open(bex::state().folders.run_path + "\\renewal.kuv") != 0) return -1;
  t.GoTop();
  const int n = t.RecordCount() > 0 && t.Locate("filename", '=', FoodPath(table)) == 0 ? t.GetInt("status") : 0;
  t.Close();
  return n;
}

// The modes of the prompts seen, and the message of the last mode given.
inline std::vector<int> Modes(const std::vector<Seen>& seen) {
  std::vector<int> modes;
  for (const Seen& s : seen) modes.push_back(s.mode);
  return modes;
}
inline std::string TextOf(const std::vector<Seen>& seen, int mode) {
  std::string text;
  for (const Seen& s : seen)
    if (s.mode == mode) text = s.text;
  return text;
}

// The demo's menu tables back on disk and in the images.
inline void RestoreMenu(const BexInstallation& inst) {
  // Each written aside and renamed in, so that a station loading it meanwhile never
  // meets a half-written table.
  for (const char* t : {"food", "foodnum", "foodgrp", "foodfeel", "richfood", "rich", "foodname"}) {
    const std::string path = FoodPath(std::string(t) + ".kuv");
    inst.Write(path + ".new", DemoTableBytes(std::string("food/") + t + ".csv"));
    std::filesystem::rename(inst.Local(path + ".new"), inst.Local(path));
  }
  auto& i = bex::state().images;
  i.food.Replace(DemoTableBytes("food/food.csv"));
  i.foodgrp.Replace(DemoTableBytes("food/foodgrp.csv"));
  i.foodfeel.Replace(DemoTableBytes("food/foodfeel.csv"));
  i.foodkind.Replace(DemoTableBytes("food/foodkind.csv"));
  i.units.Replace(DemoTableBytes("food/units.csv"));
  i.printgrp.Replace(DemoTableBytes("work/printgrp.csv"));
}

inline void SetOnDisk(const std::string& key, const std::string& field, int value) {
  CDbf t;
  ASSERT_EQ(t.Open(FoodPath("food.kuv")), 0);
  t.GoTop();
  ASSERT_EQ(t.Locate("food_no", '=', key), 0);
  t.SetInt(field, value);
  t.Close();
}

// Every record of table whose field holds from gets to there, on disk; the image is
// loaded again.
inline void SetAllOnDisk(const std::string& table, const std::string& field, const std::string& from,
                         const std::string& to, TableImage* image) {
  CDbf t;
  ASSERT_EQ(t.Open(FoodPath(table)), 0);
  t.GoTop();
  for (int f = t.Locate(field, '=', from); f == 0; f = t.LocateNext(field, '=', from)) t.SetString(field, to);
  t.Close();
  if (image) ::CProc::LoadFileImage(image, FoodPath(table), 0);
}

// A03's working order file with a line of 0201 and a set-meal member line of 0801.
inline void OpenTableA03(const BexInstallation& inst, bool setMeal = true) {
  const std::string path = bex::state().folders.tmp_path + "\\food\\foodA03.KUV";
  inst.Write(path, DemoTableBytes("day/food_tmp.csv"));
  CDbf t;
  ASSERT_EQ(t.Open(path), 0);
  t.AppendBlank();
  t.SetString("food_no", "0201");
  t.SetString("room_no", "A03");
  if (setMeal) {
    t.AppendBlank();
    t.SetString("food_no", "0202");
    t.SetString("food_grp", "0801");
    t.SetString("room_no", "A03");
  }
  t.Close();
}

}  // namespace foodtest
