#pragma once
// The staff and back-office user screens on a fresh demo shop, headless: the script
// keys, the soft keys' places from the installed layout, and the two tables read from
// their files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backoffice/app/App.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Proc.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/shell/BexFixture.h"

namespace stafftest {

namespace hl = ui::headless;
using bex::state;

inline constexpr const char* kWorkerPath = "Y:\\zovur\\work\\worker.kuv";
inline constexpr const char* kManagerPath = "Y:\\zovur\\work\\manager.kuv";
inline constexpr const char* kLiu = "0000100002";    // 刘收银
inline constexpr const char* kSun = "0000100004";    // 孙服务
inline constexpr const char* kAdmin = "0000100001";  // 系统管理员 (and 张经理 among the staff)
inline constexpr const char* kHr = "0000100003";     // 人事文员

// The prompt is centred on the 800 by 600 screen.
inline constexpr int kPromptLeft = (800 - 408) / 2, kPromptTop = (600 - 328) / 2;
inline const CPoint kEnterhzConfirm(kPromptLeft + 280, kPromptTop + 280);
inline const CPoint kEnterhzCancel(kPromptLeft + 80, kPromptTop + 280);

using Script = std::function<void()>;

inline std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
inline void Keys(const std::string& text) {
  for (char c : text) hl::Key(c == '.' ? 190 : static_cast<UINT>(c));
}
inline void Enter() { hl::Key(VK_RETURN); }
inline void Esc() { hl::Key(VK_ESCAPE); }
// Text typed into the text entry and confirmed ("正确"), or cancelled ("取消").
inline void EnterText(const std::string& utf8) {
  if (!utf8.empty()) hl::Type(utf8);
  hl::Click(kEnterhzConfirm.x, kEnterhzConfirm.y);
}
inline void CancelText() { hl::Click(kEnterhzCancel.x, kEnterhzCancel.y); }
// Clears the text entry's prefilled text, then types and confirms.
inline void ReplaceText(const std::string& utf8) {
  for (int i = 0; i < 24; ++i) hl::Key(VK_BACK);
  EnterText(utf8);
}

// The centre of the layout's area of the level with the code; (-1,-1) when none.
CPoint AreaCentre(int level, const std::string& code);
// The centre of the n-th line (from 0) of a list group.
CPoint LineCentre(int group, int line);

// One field of the number's record as the file holds it, trimmed; "<none>" without it.
std::string FileField(const char* path, const std::string& number, const std::string& field);
// Writes the fields to the file record and loads the table image again from the file.
void SetFileFields(const char* path, const std::string& number,
                   const std::vector<std::pair<std::string, std::string>>& fields);
// The table's local file (whatever the case of its name), its bytes, and the bytes put
// back with the image loaded again.
std::string LocalFile(const BexInstallation& inst, const char* path);
std::string FileBytes(const BexInstallation& inst, const char* path);
void RestoreFile(const BexInstallation& inst, const char* path, const std::string& bytes);
int RecordCount(const char* path);

class StaffScreens : public ::testing::Test {
 protected:
  void SetUp() override;
  // Every right of both screens; logged in as the administrator.
  void GrantAll();
  BexInstallation inst_{"station = 1\n"};
  bex::CBexApp app_;
};

// Runs the dialog through the script, then Esc; the check runs inside before Esc.
template <class Dialog>
void RunDialog(Dialog& dlg, const Script& script, const std::function<void(Dialog&)>& check = nullptr) {
  hl::Advance(100);
  script();
  hl::Call([&] {
    if (check) check(dlg);
  });
  hl::Key(VK_ESCAPE);
  dlg.DoModal();
}

// Opens the staff screen (else the user screen), clicks the list's line 1 and, for the
// detail page, F2 and the row CASH (GIFT on the user screen); then the keys, then Esc.
// No test assertion inside: children run it too.
void OnLineOne(bool staff, bool detail, const Script& keys);

// The caption of the second-group area of the code ("" when none).
std::string CaptionOf(bex::CProc& proc, const std::string& code);
int SkinOf(bex::CProc& proc, const std::string& code);
// The line areas' captions and keys in slot order.
std::vector<std::pair<std::string, std::string>> Lines(bex::CProc& proc);

}  // namespace stafftest
