/*
 * Chooses the station's language from lang_flag and passes it to the shared NotInstalledText.
 */
#include "frontend/shell/NotInstalled.h"

#include "common/core/Proc.h"
#include "common/screen/NotInstalled.h"
#include "frontend/core/Session.h"

std::string NotInstalledText(const std::string& nameFirst, const std::string& nameSecond) {
  return NotInstalledText(nameFirst, nameSecond, lang_flag.load() != 0);
}
