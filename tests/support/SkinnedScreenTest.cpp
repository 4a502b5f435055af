/*
 * Generates the skins once per suite into a heap-held temporary folder, which TearDownTestSuite
 * deletes. UseSkinnedScreen reads that folder's path, so it needs SetUpTestSuite to have run.
 */
#include "tests/support/SkinnedScreenTest.h"

#include <string>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "tools/skins/Skins.h"

TempDir* SkinnedScreenTest::skins = nullptr;

void SkinnedScreenTest::SetUpTestSuite() {
  skins = new TempDir();
  std::string error;
  ASSERT_TRUE(GenerateSkins(skins->path(), &error)) << error;
}

void SkinnedScreenTest::TearDownTestSuite() {
  delete skins;
  skins = nullptr;
}

void SkinnedScreenTest::UseSkinnedScreen() {
  ui::headless::Use();
  ui::SetResourceFolder(skins->path());
  ui::SetResourceSpace("kuv");
}
