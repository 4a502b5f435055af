// Rates the back office publishes: a table image is read again from its file once its
// counter moved, and only then; a payment line keeps the rate it was taken at.
#include <gtest/gtest.h>

#include <string>

#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "frontend/core/Images.h"
#include "frontend/shell/Threads.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/frontend/service/ShopFixture.h"

namespace {

// The field of the first record whose key field is key, in the image.
std::string InImage(TableImage& image, const char* keyField, const std::string& key, const char* field) {
  CMemDbf t;
  t.Attach(&image);
  for (t.GoTop(); t.GetCount() > 0 && !t.IsEof(); t.Skip(1))
    if (fieldtext::Trim(t.GetString(keyField, false)) == key) return t.GetString(field, true);
  return "<none>";
}

void OnDisk(const std::string& path, const char* keyField, const std::string& key, const char* field, int value) {
  CDbf t;
  ASSERT_EQ(t.Open(path), 0);
  for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1))
    if (fieldtext::Trim(t.GetString(keyField, false)) == key) {
      t.SetInt(field, value);
      break;
    }
  t.Close();
}

TEST(PublishedRates, ReloadedOnlyOnceTheirCounterMoved) {
  ShopInstallation shop;
  struct Case {
    WatchedTable counter;
    TableImage* image;
    std::string path;
    const char *keyField, *key, *field;
    int value;
    const char *before, *after;
  } cases[] = {
      {watchPayment, &images.payment, work_path + "\\payment.KUV", "pay_no", "1002", "pay_rate", 9300, "9200", "9300"},
      {watchAgiotype, &images.agiotype, work_path + "\\agiotype.KUV", "agio_no", "02", "agio_rate", 12, "10", "12"},
      {watchFoodagio, &images.foodagio, food_path + "\\foodagio.KUV", "agio_no", "06", "agio_rate", 18, "20", "18"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(CProc::LoadFileImage(c.image, c.path, 0), 0);
    change_count[c.counter] = 0;
    OnDisk(c.path, c.keyField, c.key, c.field, c.value);
    EXPECT_FALSE(ReloadOnChange(c.counter, c.image));
    EXPECT_EQ(InImage(*c.image, c.keyField, c.key, c.field), c.before);
    change_count[c.counter] = 2;
    EXPECT_TRUE(ReloadOnChange(c.counter, c.image));
    EXPECT_EQ(InImage(*c.image, c.keyField, c.key, c.field), c.after);
    EXPECT_EQ(change_count[c.counter].load(), 0);
  }
}

}  // namespace
