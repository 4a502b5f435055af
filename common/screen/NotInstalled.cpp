/*
 * Joins the function's name in the shown language with the notice in that language.
 */
#include "common/screen/NotInstalled.h"

std::string NotInstalledText(const std::string& nameFirst, const std::string& nameSecond, bool secondLanguage) {
  if (secondLanguage) return nameSecond + "\nThis function is not installed yet.";
  return nameFirst + "\n此功能尚未安装.";
}
