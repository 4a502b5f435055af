// KUV: the front end of one station.
#include <cstdio>
#include <cstdlib>

#include "frontend/billing/Rvw.h"
#include "frontend/cashier/ICCard.h"
#include "frontend/app/App.h"

CKUVApp theApp;

int main() {
  // The bill view's member discount reads cards through the cashier's dialog.
  CRvw::SetMemberCardReader([](std::string* cardNo, std::string* name) {
    const MemberCardAnswer a = ShowMemberCardDialog(nullptr);
    if (a.cancelled) return false;
    *cardNo = a.card_no;
    *name = a.name;
    return true;
  });
  theApp.InitInstance();
  // The background threads and spoolers run until the process ends; leave without
  // running destructors under their feet.
  std::fflush(nullptr);
  const CKUVApp::Outcome outcome = theApp.outcome();
  std::_Exit(outcome == CKUVApp::tablesFailed || outcome == CKUVApp::setupFailed ? 1 : outcome == CKUVApp::scriptFailed ? 2 : 0);
}
