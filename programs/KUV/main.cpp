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
  const CKUVApp::Outcome outcome = theApp.outcome();
  std::_Exit(outcome == CKUVApp::tablesFailed ? 1 : outcome == CKUVApp::scriptFailed ? 2 : 0);
}
