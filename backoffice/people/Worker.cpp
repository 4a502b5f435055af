/*
 * CWorker is the staff maintenance screen, with three pages: 31 lists the workers, 32 shows one
 * worker's fields and rights, and 33 shows that worker's assessment kinds. ShowView hands drawing
 * to the matching proc view. Command sends each key to the handler of the current page, and the
 * list and detail pages share WriteCommand for their editing keys. Every edit acts on the worker
 * whose number is in proc.view.selection[0], through a table that proc.WorkerTable() builds. The
 * Redraw value returned tells the base screen what to repaint, and kNotListed means the page does
 * not handle the key.
 */
#include "backoffice/people/Worker.h"

#include "backoffice/people/Staff.h"
#include "backoffice/people/WorkerRights.h"
#include "backoffice/shell/State.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

// These index proc.view.paging, so the list page and the kinds page page separately. The same
// names in WorkerProc.cpp must keep the same values.
constexpr int kListPaging = 0, kKindPaging = 1;
enum : UINT {
  kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36, kInsert = 45, kDelete = 46, kPublish = 47,
  kFind = 111
};

}  // namespace

CWorker::CWorker() : CMaintScreen(ScreenRowOf(ScreenId::kWorker)) {}

// The password key needs both the general write right and a nonzero pass_repl flag for the
// signed-in operator.
bool CWorker::MayWritePassword() const { return MayWrite() && state().oper.pass_repl != 0; }

void CWorker::ShowView(int page, bool) {
  if (page == 31) proc.ShowWorkerList();
  else if (page == 32) proc.ShowWorkerRights();
  else if (page == 33) proc.ShowWorkerKinds();
}

void CWorker::EnterPage(int page) {
  // Only the kinds page is reset on entry, so it opens at its first page; the list page keeps its
  // position.
  if (page == 33) proc.view.paging[kKindPaging] = {};
}

CMaintScreen::Redraw CWorker::Command(UINT key) {
  // A page other than 31, 32 or 33 handles no key.
  switch (page()) {
    case 31: return ListCommand(key);
    case 32: return DetailCommand(key);
    case 33: return KindsCommand(key);
  }
  return Redraw::kNotListed;
}

CMaintScreen::Redraw CWorker::ListCommand(UINT key) {
  ListPaging& paging = proc.view.paging[kListPaging];
  switch (key) {
    case kPageUp: CProc::PageBack(paging, true); return Redraw::kMarking;
    case kPageDown: CProc::PageOn(paging, true); return Redraw::kMarking;
    // End and Home set the page index directly; End uses the paging's own last.
    case kEnd: paging.page = paging.last; return Redraw::kMarking;
    case kHome: paging.page = 0; return Redraw::kMarking;
    case kPublish: proc.MarkTableRenewed(state().folders.work + "\\worker.kuv"); return Redraw::kNone;
    case kFind: Find("用户编号"); return Redraw::kMarking;
    case kInsert:
      // Without the write right, Insert is still taken, as kNone, so nothing further handles it.
      if (MayWrite()) Add("用户编号");
      return Redraw::kNone;
  }
  // This passes detail as false, so 'P' is not a key of the list page.
  return WriteCommand(key, false);
}

CMaintScreen::Redraw CWorker::DetailCommand(UINT key) {
  CMemDbf& w = proc.worker;
  switch (key) {
    case kPageUp: {
      // Paging wraps around. With 5 records, PgUp from record 1 gives 0, so it goes to 5; PgDn
      // from 5 gives 6, so it goes to 1.
      const int at = w.GetRecNo() - 1;
      WalkTo(at < 1 ? w.GetCount() : at);
      return Redraw::kMarking;
    }
    case kPageDown: {
      const int at = w.GetRecNo() + 1;
      WalkTo(at > w.GetCount() ? 1 : at);
      return Redraw::kMarking;
    }
    case kEnd: WalkTo(w.GetCount()); return Redraw::kMarking;
    case kHome: WalkTo(1); return Redraw::kMarking;
    case kPublish: proc.MarkTableRenewed(state().folders.work + "\\worker.kuv"); return Redraw::kNone;
    case kFind: Find("编号"); return Redraw::kMarking;
    case kInsert:
      if (MayWrite()) Add("前台员工编号");
      return Redraw::kNone;
  }
  return WriteCommand(key, true);
}

CMaintScreen::Redraw CWorker::WriteCommand(UINT key, bool detail) {
  // A key outside this set returns kNotListed before any right is checked. 'J' is left out of the
  // A to L range, and 'P' counts only on the detail page.
  const bool listed = key == kDelete || (key >= 'A' && key <= 'L' && key != 'J') || (detail && key == 'P');
  if (!listed) return Redraw::kNotListed;
  // A listed key refused for lack of rights returns kNone, so nothing is repainted and the key is
  // still taken.
  if (!(key == 'I' ? MayWritePassword() : MayWrite())) return Redraw::kNone;
  // This is a copy, because renumbering writes a new number into selection[0] through the pointer
  // that RenumberWorker passes on.
  const std::string current = proc.view.selection[0];
  switch (key) {
    case kDelete: proc.ToggleWorkerCardLoss(current); break;
    // The new number is passed empty here.
    case 'A': RenumberWorker(current, ""); break;
    case 'B': SetWorkLevel(current); break;
    case 'C': EditWorkerName1(current, "请输入用户姓名1"); break;
    case 'D': EditWorkerName2(current, "请输入用户姓名2"); break;
    case 'E': EditWorkerCardNo(current); break;
    case 'F': EditUndoLevel(current); break;
    case 'G': EditGiftLevel(current); break;
    case 'H': EditAgioLevel(current); break;
    case 'I': proc.EditWorkerPassword(current); break;
    case 'K': ToggleRight(current); break;
    case 'L': EditAgioAmount(current); break;
    case 'P': proc.EditWorkerNameOrJob(current, "请用户职位", 1); break;
  }
  // On the detail page these three repaint with the current worker highlighted.
  if (detail && (key == 'I' || key == 'K' || key == 'L')) return Redraw::kList;
  return Redraw::kMarking;
}

CMaintScreen::Redraw CWorker::KindsCommand(UINT key) {
  // The kinds page repaints the list (kList) on PgUp and PgDn, where the other pages return
  // kMarking.
  ListPaging& paging = proc.view.paging[kKindPaging];
  switch (key) {
    case kPageUp: CProc::PageBack(paging, true); return Redraw::kList;
    case kPageDown: CProc::PageOn(paging, true); return Redraw::kList;
    case kInsert: {
      // Opening the screen is right enough for the assessment kinds.
      std::string kind;
      proc.InputUserNo(kind, "大类编号");
      // AddWorkerKind returns 0 on success; any refusal returns kNone, so nothing is repainted.
      return proc.AddWorkerKind(kind) == 0 ? Redraw::kMarking : Redraw::kNone;
    }
    // The highlighted kind, selection[1], is the starting value that RemoveWorkerKind hands to its
    // AskKey prompt.
    case kDelete: return proc.RemoveWorkerKind(proc.view.selection[1]) == 0 ? Redraw::kMarking : Redraw::kNone;
  }
  return Redraw::kNotListed;
}

void CWorker::Add(const std::string& prompt) {
  EditTable t = proc.WorkerTable();
  // The view turns to the detail page only when staff::AddFromPrompt reports that a worker was
  // added through proc.AddWorker.
  if (staff::AddFromPrompt(proc, t, prompt, [this](const std::string& n) { return proc.AddWorker(n); })) TurnTo(32);
}

bool CWorker::Find(const std::string& missingHead) {
  EditTable t = proc.WorkerTable();
  // The number is always looked up under "用户编号"; only the text passed as missingHead changes
  // between pages.
  return staff::FindNumber(proc, t, "用户编号", missingHead);
}

void CWorker::WalkTo(int record) {
  EditTable t = proc.WorkerTable();
  staff::WalkTo(proc, t, record);
}

// ---------------- editors ----------------

void CWorker::RenumberWorker(const std::string& oldNumber, const std::string& newNumber) {
  EditTable t = proc.WorkerTable();
  staff::RenumberPerson(proc, t, oldNumber, newNumber, staff::kWorkerNumbers, &proc.view.selection[0]);
}

void CWorker::SetWorkLevel(const std::string& number) {
  EditTable t = proc.WorkerTable();
  // The work level is always set to "1", and only when the worker is found.
  if (staff::FindPerson(proc, t, number)) proc.WriteField(t, {number}, "work_level", "1", FindIn::kAtImageRecord);
}

void CWorker::EditWorkerName1(const std::string& number, const std::string& prompt) {
  proc.EditWorkerNameOrJob(number, prompt, 0);
}

void CWorker::EditWorkerName2(const std::string& number, const std::string& prompt) {
  proc.EditWorkerName2(number, prompt);
}

void CWorker::EditWorkerCardNo(const std::string& number) { proc.EditWorkerCardNo(number); }

void CWorker::EditLevel(const std::string& number, const char* field, const char* title) {
  EditTable t = proc.WorkerTable();
  if (!staff::FindPerson(proc, t, number)) return;
  std::string level;
  proc.ChooseLevel(level, title);
  // Only the first character of the chosen level is stored. An empty choice leaves the field as it
  // was.
  if (!level.empty()) proc.WriteField(t, {number}, field, level.substr(0, 1), FindIn::kAtImageRecord);
}

// The three level editors differ only in their field and chooser title.
void CWorker::EditUndoLevel(const std::string& number) { EditLevel(number, "undo_level", "选择取消级别"); }
void CWorker::EditGiftLevel(const std::string& number) { EditLevel(number, "gift_level", "选择赠送级别"); }
void CWorker::EditAgioLevel(const std::string& number) { EditLevel(number, "agio_level", "选择折扣级别"); }

void CWorker::EditAgioAmount(const std::string& number) {
  EditTable t = proc.WorkerTable();
  if (!staff::FindPerson(proc, t, number)) return;
  int64_t amount = 0;
  // The amount is written only when AskAmount returns true.
  if (proc.AskAmount("输入优惠金额", amount))
    proc.WriteMoney(t, {number}, "agio_bamt", amount, FindIn::kAtImageRecord);
}

void CWorker::ToggleRight(const std::string& number) {
  // The right comes from the highlighted row code. A code that is not in kWorkerRights, such as a
  // name row, does nothing, and so do the LOCK and CLOS rows, whose toggles is false.
  const RightRow* right = FindRight(kWorkerRights, fieldtext::Trim(proc.view.selection[1]));
  if (right == nullptr || !right->toggles) return;
  EditTable t = proc.WorkerTable();
  staff::ToggleRight(proc, t, number, right->field, right->label);
}

}  // namespace bex
