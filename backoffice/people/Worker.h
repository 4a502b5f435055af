#pragma once
// The staff screen: worker.kuv, which every station reads when a waiter or cashier logs
// in. Page 31 lists the staff, page 32 shows one worker's levels and rights, page 33 the
// food categories the worker is assessed on. Changes reach the stations when published.
#include <string>

#include "backoffice/shell/MaintScreen.h"

namespace bex {

class CWorker : public CMaintScreen {
 public:
  CWorker();

  // The editors the list page calls (the detail page calls their CProc twins).
  void RenumberWorker(const std::string& oldNumber, const std::string& newNumber);
  void SetWorkLevel(const std::string& number);
  void EditWorkerName1(const std::string& number, const std::string& prompt);
  void EditWorkerName2(const std::string& number, const std::string& prompt);
  void EditWorkerCardNo(const std::string& number);
  void EditUndoLevel(const std::string& number);
  void EditGiftLevel(const std::string& number);
  void EditAgioLevel(const std::string& number);
  void EditAgioAmount(const std::string& number);
  // On the current row code: only the rights the screen may change.
  void ToggleRight(const std::string& number);

 protected:
  Redraw Command(UINT key) override;
  void ShowView(int page, bool afresh) override;
  void EnterPage(int page) override;

 private:
  Redraw ListCommand(UINT key);
  Redraw DetailCommand(UINT key);
  Redraw KindsCommand(UINT key);
  // The writing keys of pages 31 and 32 (the detail page adds the job title, P).
  Redraw WriteCommand(UINT key, bool detail);
  // Insert: asks the number and adds the worker; then the detail page shows it.
  void Add(const std::string& prompt);
  // '/': the worker of the number typed becomes the current one; false when not found.
  bool Find(const std::string& missingHead);
  // PgUp, PgDn, End, Home of the detail page: the worker at the record.
  void WalkTo(int record);
  void EditLevel(const std::string& number, const char* field, const char* title);
  // Both the staff right and, for the password, the password right.
  bool MayWritePassword() const;
};

}  // namespace bex
