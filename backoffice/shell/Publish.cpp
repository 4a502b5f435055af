// Publishing the back office's edits to the running stations through renewal.kuv.
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Proc.h"
#include "common/core/Renewal.h"

namespace bex {

bool CProc::MarkTableRenewed(const std::string& path) {
  const int cause = renewal::Publish(state().folders.run_path + "\\renewal.kuv", path, renewal::Spelling::kKept);
  if (cause == 0) return true;
  ShowMessage("renewal.kuv " + ::CProc::GetFileErrorText(cause) + "\n修改已保存, 但各站点未获通知!");
  return false;
}

}  // namespace bex
