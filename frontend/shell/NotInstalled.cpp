#include "frontend/shell/NotInstalled.h"

#include "common/core/Proc.h"
#include "frontend/core/Session.h"

std::string NotInstalledText(const std::string& nameFirst, const std::string& nameSecond) {
  if (lang_flag.load() != 0) return nameSecond + "\nThis function is not installed yet.";
  return nameFirst + "\n此功能尚未安装.";
}
