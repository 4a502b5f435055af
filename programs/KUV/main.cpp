// KUV: the front end of one station.
#include <cstdio>
#include <cstdlib>

#include "frontend/shell/App.h"

CKUVApp theApp;

int main() {
  theApp.InitInstance();
  // The background threads and spoolers run until the process ends; leave without
  // running destructors under their feet.
  std::fflush(nullptr);
  std::_Exit(theApp.outcome() == CKUVApp::tablesFailed ? 1 : 0);
}
