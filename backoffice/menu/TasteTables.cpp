/*
 * Builds the edit descriptors of the food folder's tables and the small helpers their editors
 * share. Each descriptor pairs one of the CProc's cursors with its shared table image, the file's
 * path under the food folder and its key fields. HoldExclusively repeats an open while the open
 * reports a sharing violation. ReloadAndPublish refreshes and publishes only a table whose file
 * was opened, and FieldWidth attaches the cursor to its image on demand before reading a field's
 * length.
 */
#include "backoffice/menu/TasteTables.h"

#include "backoffice/shell/State.h"
#include "platform/file/File.h"
#include "platform/system/Sleep.h"
#include "storage/FieldText.h"

namespace bex::menu {

EditTable FoodFolderTable(CMemDbf& cursor, TableImage& image, const char* file, std::vector<std::string> keys) {
  EditTable t;
  t.cursor = &cursor;
  t.image = &image;
  t.path = state().folders.food_path + "\\" + file;
  t.key_fields = std::move(keys);
  return t;
}

EditTable FoodTable(CProc& p) { return FoodFolderTable(p.food, state().images.food, "food.kuv", {"food_no"}); }
EditTable FeelTable(CProc& p) { return FoodFolderTable(p.feel, state().images.feel, "feel.kuv", {"taste_no"}); }
EditTable LinkTable(CProc& p, std::vector<std::string> keys) {
  return FoodFolderTable(p.foodfeel, state().images.foodfeel, "foodfeel.kuv", std::move(keys));
}
EditTable GroupTable(CProc& p, std::vector<std::string> keys) {
  return FoodFolderTable(p.foodgrp, state().images.foodgrp, "foodgrp.kuv", std::move(keys));
}
EditTable KindTable(CProc& p) { return FoodFolderTable(p.foodkind, state().images.foodkind, "foodkind.kuv", {"kind_no"}); }
EditTable NeedfeelTable(CProc& p) {
  return FoodFolderTable(p.needfeel, state().images.needfeel, "needfeel.kuv", {"need_no", "feel_no"});
}

int HoldExclusively(const std::function<int()>& open, int tries, unsigned pauseMs) {
  int cause = open();
  // The first open counts as attempt 1, so open runs at most `tries` times in all, and a `tries`
  // of 1 or less gives one open. With tries 3: open, pause, open, pause, open, and that last cause
  // is returned whatever it is.
  for (int attempt = 1; cause == causeSharingViolation && attempt < tries; ++attempt) {
    SleepMilliseconds(pauseMs);
    cause = open();
  }
  return cause;
}

void ReloadAndPublish(CProc& proc, EditTable& t, bool opened) {
  if (!opened) return;
  proc.ReloadImage(t);
  proc.Publish(t);
}

int FieldWidth(EditTable& t, const std::string& field) {
  if (!t.cursor->IsAttached()) t.cursor->Attach(t.image);
  // A FindField result of 0 is taken as found; any other result gives width 0.
  return t.cursor->FindField(field) == 0 ? t.cursor->FieldLength() : 0;
}

}  // namespace bex::menu
