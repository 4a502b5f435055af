// Stopping and resuming the sale of a dish: the pause flag in food.KUV, announced to the
// other stations through the menu's record in renewal.KUV.
#include <string>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "common/core/Renewal.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/Threads.h"
#include "platform/file/File.h"
#include "storage/MemDbf.h"

namespace {

constexpr int kDigitsMode = 16;
constexpr int kPausePageMode = 17;
constexpr int kFoodNoLength = 4;

// The menu's path as this front end builds table paths; the watchers look for this form.
std::string MenuPath() { return food_path + "\\food.KUV"; }

// Shows which table could not be written and why.
void ShowFileError(CProc& proc, const std::string& file, int cause) {
  proc.ShowMessage(file + " " + CProc::GetFileErrorText(cause));
}

constexpr int kDishGone = -1;

// Writes the confirmed state into the dish's record of food.KUV: 0 written, kDishGone
// when the file no longer holds the dish, else the cause (the open's, or a write the
// file did not take).
int WritePause(const std::string& foodNo, int pause) {
  CDbf table;
  const int opened = table.Open(MenuPath());
  if (opened != 0) return opened;
  table.GoTop();
  if (table.RecordCount() == 0 || table.Locate("food_no", '=', foodNo) != 0) return kDishGone;
  table.SetInt("pause", pause);
  // The write reports nothing itself: the field read back tells whether it reached the file.
  if (table.GetInt("pause") != pause) return causeHardIO;
  return 0;
}

// Raises the menu's counter in renewal.KUV: 0 done, else the cause. A record found in
// another spelling is rewritten in ours.
int AnnounceMenuChange() {
  return renewal::Publish(run_path + "\\renewal.KUV", MenuPath(), renewal::Spelling::kWriter);
}

}  // namespace

void CProc::PauseFood() {
  CLogin ask(nullptr);
  ask.prompt_mode = kDigitsMode;
  ask.input_limit = kFoodNoLength;
  ask.message_text = "食品编号";
  ask.DoModal();
  if (ask.result_code != 0) return;
  const std::string foodNo = ask.typed_text;

  // A menu another station changed is read again before the dish is looked up.
  if (TakeChange(watchFood) != 0) LoadFileImage(&images.food, MenuPath(), 0);
  CMemDbf food;
  food.Attach(&images.food);
  food.GoTop();
  if (food.GetCount() == 0 || food.Locate("food_no", '=', foodNo) != 0) return;

  std::string name = food.GetString(lang_flag.load() ? "food_name" : "food_namc");
  if (feature.oldsys.load()) {
    CMemDbf names;
    names.Attach(&images.foodname);
    names.GoTop();
    if (names.GetCount() > 0 && names.Locate("food_no", '=', foodNo) == 0) {
      name = names.GetString(lang_flag.load() ? "food_name" : "food_namc");
      food.SetInt("no", names.GetRecNo());
      names.SetInt("no", food.GetRecNo());
    }
  }
  const bool paused = food.GetInt("pause") != 0;
  std::string text = "|FDNO|:" + foodNo + "|FDNM|:" + name;
  text += paused ? "|STOP|恢复供应|FDST|:食品已暂停!|" : "|STOP|暂停供应|FDST|:食品在热售!|";

  if (ShowInfo(kPausePageMode, text, "") != 0) {
    // The state the operator confirmed, whatever another station wrote meanwhile.
    const int wanted = paused ? 0 : 1;
    const int written = WritePause(foodNo, wanted);
    if (written > 0) {
      ShowFileError(*this, "food.KUV", written);
    } else if (written == 0) {
      food.SetInt("pause", wanted);
      // The pause stands even when the other stations cannot be told.
      const int announced = AnnounceMenuChange();
      if (announced != 0) ShowFileError(*this, "renewal.KUV", announced);
    }
  }

  TakeChange(watchFood);
  LoadFileImage(&images.food, MenuPath(), 0);
}
