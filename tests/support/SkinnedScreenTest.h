#pragma once
// A suite of screen tests on the headless back end with the front end's skins, drawn
// once for the whole suite into a folder of its own.
#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

class SkinnedScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // The headless back end, loading the front end's bitmaps from the suite's skins.
  static void UseSkinnedScreen();

  static TempDir* skins;
};
