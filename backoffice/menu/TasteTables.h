#pragma once
// The menu's link and catalogue tables as their editors change them: each table's image
// cursor, image, file and key fields, and the rules the taste, group, category and
// requirement-taste editors share.
#include <string>

#include "backoffice/shell/Proc.h"

namespace bex::menu {

EditTable FoodTable(CProc& proc);      // food.kuv by food_no
EditTable FeelTable(CProc& proc);      // feel.kuv by taste_no
EditTable LinkTable(CProc& proc);      // foodfeel.kuv by food_no + feel_no
EditTable GroupTable(CProc& proc);     // foodgrp.kuv by grp_no + food_no
EditTable KindTable(CProc& proc);      // foodkind.kuv by kind_no
EditTable NeedfeelTable(CProc& proc);  // needfeel.kuv by need_no + feel_no

// Reloads the image and publishes the table once its file was opened: the ending of the
// editors that add and remove links.
void ReloadAndPublish(CProc& proc, EditTable& table, bool opened);
// The width of a character field of the image (0 when unknown).
int FieldWidth(EditTable& table, const std::string& field);

// The requirement-taste table's bytes with its records in ascending key order (bytes
// 1-3), each whole, equal keys in their order; "" when the header's count and record
// length do not fit the file.
std::string SortedRequirementTable(const std::string& bytes);

}  // namespace bex::menu
