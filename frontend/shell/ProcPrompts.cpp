// The common prompts and the code-table choosers: each builds its own CLogin, runs it
// and hands back one value. A chooser closed without a choice always gives its empty
// result, whatever closed it.
#include <string>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "common/printing/BillPrinter.h"
#include "common/screen/LoginText.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/Threads.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

namespace {

constexpr int kMessageMode = 91;
constexpr int kAmountMode = 9;
constexpr int kNumberMode = 10;
constexpr int kPickListMode = 11;
constexpr int kPrinterMode = 15;
constexpr int kCodeMode = 19;
constexpr int kRoomNoLength = 4;

// "|code|caption|code|caption|...|" of the offered rows, in file order.
struct PickList {
  std::string text = "|";
  int count = 0;
};

// The caption field of the station's language: prefix + "namc" or prefix + "name".
std::string CaptionField(const std::string& prefix) {
  return prefix + (lang_flag.load() ? "name" : "namc");
}

template <typename Offered>
PickList BuildList(TableImage& image, const std::string& codeField, const std::string& captionField,
                   Offered offered) {
  PickList list;
  CMemDbf cursor;
  cursor.Attach(&image);
  for (cursor.GoTop(); !cursor.IsEof(); cursor.Skip(1)) {
    if (!offered(cursor)) continue;
    list.text += cursor.GetString(codeField, false) + "|" + cursor.GetString(captionField, false) + "|";
    ++list.count;
  }
  return list;
}

bool Every(CMemDbf&) { return true; }

// The position of the chosen item's code in the list, or -1 for no choice. Only the
// start of an item's code counts: a close by any other way is never a choice.
int RunPickList(const PickList& list, const std::string& title) {
  CLogin dlg(nullptr);
  dlg.prompt_mode = kPickListMode;
  dlg.message_fill = list.text;
  dlg.message_text = title;
  dlg.DoModal();
  const int p = dlg.result_code;
  return logintext::IsListAnswer(list.text, p) ? p : -1;
}

// The code at p, up to its bar.
std::string CodeAt(const std::string& text, size_t p) {
  const size_t bar = text.find('|', p);
  return text.substr(p, bar == std::string::npos ? std::string::npos : bar - p);
}

}  // namespace

// ---- plain prompts ----

void CProc::ShowMessage(const std::string& text) {
  CLogin dlg(nullptr);
  dlg.prompt_mode = kMessageMode;
  dlg.message_text = text;
  dlg.DoModal();
}

int CProc::InputAmount(const std::string& prompt) {
  CLogin dlg(nullptr);
  dlg.prompt_mode = kAmountMode;
  dlg.amount_result = 0;
  dlg.message_text = prompt;
  dlg.DoModal();
  return dlg.amount_result;
}

std::string CProc::InputRoomNo() {
  CLogin dlg(nullptr);
  dlg.prompt_mode = kCodeMode;
  dlg.input_limit = kRoomNoLength;
  dlg.message_text = "房台编号";
  dlg.DoModal();
  if (dlg.result_code != 0) return "";
  return dlg.typed_text;
}

int CProc::InputNumber(int max) {
  CLogin dlg(nullptr);
  dlg.prompt_mode = kNumberMode;
  dlg.input_limit = max;
  dlg.message_fill = "最大值为" + std::to_string(max) + "!";
  dlg.message_text = "";
  dlg.DoModal();
  return dlg.result_code;
}

int CProc::ShowInfo(int mode, const std::string& kv, const std::string& text) {
  CLogin dlg(nullptr);
  dlg.prompt_mode = mode;
  dlg.message_fill = kv;
  dlg.message_text = text;
  dlg.DoModal();
  return dlg.result_code;
}

int CProc::ShowPrinterError() {
  CLogin dlg(nullptr);
  dlg.prompt_mode = kPrinterMode;
  dlg.input_limit = 1;
  dlg.result_code = 0;
  dlg.message_text = printing::kPrinterErrorText;
  dlg.message_fill = printing::PrinterErrorFill(billport.Get());
  dlg.DoModal();
  return dlg.result_code;
}

// ---- choosers ----

std::string CProc::SelectReason(int kind) {
  static const char* const kKindFlags[] = {"avoid", "gift", "remove", "tend"};
  if (kind < 1 || kind > 4) return "";
  const std::string flag = kKindFlags[kind - 1];
  PickList list = BuildList(images.reason, "reason_no", CaptionField("reason"),
                            [&](CMemDbf& c) { return c.GetInt(flag) != 0; });
  if (list.count == 0) return "";
  const int p = RunPickList(list, "选择原因");
  if (p < 0) return "";
  return logintext::ThroughBar(list.text, static_cast<size_t>(p), 2);
}

std::string CProc::SelectDiscountType(int maxLevel) {
  ReloadOnChange(watchAgiotype, &images.agiotype);
  ReloadOnChange(watchFoodagio, &images.foodagio);
  PickList list = BuildList(images.agiotype, "agio_no", CaptionField("agio_"),
                            [&](CMemDbf& c) { return c.GetInt("agio_level") <= maxLevel; });
  if (list.count == 0) return "";
  const int p = RunPickList(list, "选择折扣类型");
  if (p < 0 && feature.single.load()) return "";

  std::string result;
  std::string rate, level, range;
  if (p >= 0) {
    result = logintext::ThroughBar(list.text, static_cast<size_t>(p), 2);
    // Looked up only for a choice: no choice must not find a type with a blank code.
    CMemDbf cursor;
    cursor.Attach(&images.agiotype);
    cursor.GoTop();
    if (cursor.Locate("agio_no", '=', CodeAt(list.text, static_cast<size_t>(p))) == 0) {
      rate = cursor.GetString("agio_rate", false);
      level = cursor.GetString("agio_level", false);
      range = cursor.GetString("agio_range", false);
    }
  }
  return result + rate + "|" + level + "|" + range;
}

std::string CProc::SelectPayment() {
  PickList list = BuildList(images.payment, "pay_no", CaptionField("pay_"), Every);
  if (list.count == 0) return "";
  const int p = RunPickList(list, "选择付款方式");
  if (p < 0) return "";
  return logintext::ThroughBar(list.text, static_cast<size_t>(p), 1);
}

int CProc::SelectShop() {
  PickList list = BuildList(images.shop, "shop_no", CaptionField("shop_"), Every);
  if (list.count <= 1) return 0;
  const int p = RunPickList(list, "选择营业单位");
  LastErrorCode() = 0;
  if (p < 0) return 0;

  CMemDbf shop;
  shop.Attach(&images.shop);
  shop.GoTop();
  if (shop.Locate("shop_no", '=', CodeAt(list.text, static_cast<size_t>(p))) != 0) shop.GoTop();
  shop_grp = shop.GetString("shop_grp", false);
  shop_jc = shop.GetString("shop_jc", false);
  work_path = shop.GetString("work_path");
  round_amt = shop.GetInt("round_amt");
  round_add = shop.GetInt("round_add");
  shop.Detach();

  // Every folder value, flag and image is shared state (texts, atomics, images that
  // swap whole), so the reload runs here while the background threads keep reading.
  LastErrorCode() = LoadFileImage(&images.workshop, work_path + "\\workshop.KUV", 1);
  if (LastErrorCode() != 0) return 1;
  SetPaths();
  LoadAllTables();
  const int catalogue = LastErrorCode();
  LoadFeatureFlags();
  LastErrorCode() = catalogue;
  return catalogue;
}

void CProc::SelectPeriod() {
  PickList list = BuildList(images.worktime, "period_no", CaptionField("period"),
                            [](CMemDbf& c) { return c.GetInt("no") > 0; });
  if (list.count == 0) return;
  int p = 1;
  if (list.count > 1) {
    p = RunPickList(list, "选择营业市段");
    if (p < 0) return;
  }
  CMemDbf period;
  period.Attach(&images.worktime);
  period.GoTop();
  if (period.Locate("period_no", '=', CodeAt(list.text, static_cast<size_t>(p))) != 0) return;
  period_no = period.GetInt("period_no");
  disp_period = period.GetString(lang_flag.load() ? "periodname" : "periodnamc");
}
