// bex: the back office of the shop, one copy per machine.
#include "backoffice/app/App.h"

bex::CBexApp theApp;

int main() {
  theApp.InitInstance();
  return theApp.ExitStatus();
}
