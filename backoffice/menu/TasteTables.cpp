#include "backoffice/menu/TasteTables.h"

#include "backoffice/shell/State.h"
#include "storage/FieldText.h"

namespace bex::menu {

namespace {

EditTable Table(CMemDbf& cursor, TableImage& image, const char* file, std::vector<std::string> keys) {
  EditTable t;
  t.cursor = &cursor;
  t.image = &image;
  t.path = state().folders.food_path + "\\" + file;
  t.key_fields = std::move(keys);
  return t;
}

}  // namespace

EditTable FoodTable(CProc& p) { return Table(p.food, state().images.food, "food.kuv", {"food_no"}); }
EditTable FeelTable(CProc& p) { return Table(p.feel, state().images.feel, "feel.kuv", {"taste_no"}); }
EditTable LinkTable(CProc& p) { return Table(p.foodfeel, state().images.foodfeel, "foodfeel.kuv", {"food_no", "feel_no"}); }
EditTable GroupTable(CProc& p) { return Table(p.foodgrp, state().images.foodgrp, "foodgrp.kuv", {"grp_no", "food_no"}); }
EditTable KindTable(CProc& p) { return Table(p.foodkind, state().images.foodkind, "foodkind.kuv", {"kind_no"}); }
EditTable NeedfeelTable(CProc& p) {
  return Table(p.needfeel, state().images.needfeel, "needfeel.kuv", {"need_no", "feel_no"});
}

void ReloadAndPublish(CProc& proc, EditTable& t, bool opened) {
  if (!opened) return;
  proc.ReloadImage(t);
  proc.Publish(t);
}

int FieldWidth(EditTable& t, const std::string& field) {
  if (!t.cursor->IsAttached()) t.cursor->Attach(t.image);
  return t.cursor->FindField(field) == 0 ? t.cursor->FieldLength() : 0;
}

}  // namespace bex::menu
