#pragma once
// The menu's link and catalogue tables as their editors change them: each table's image
// cursor, image, file and key fields, and the rules the taste, group, category and
// requirement-taste editors share.
#include <functional>
#include <string>

#include "backoffice/shell/Proc.h"

namespace bex::menu {

// A table of the food folder: its image cursor, its image, its file and key fields.
EditTable FoodFolderTable(CMemDbf& cursor, TableImage& image, const char* file, std::vector<std::string> keys);

EditTable FoodTable(CProc& proc);      // food.kuv by food_no
EditTable FeelTable(CProc& proc);      // feel.kuv by taste_no
// foodfeel.kuv by food_no + feel_no, or by the keys given
EditTable LinkTable(CProc& proc, std::vector<std::string> keys = {"food_no", "feel_no"});
// foodgrp.kuv by grp_no + food_no, or by the keys given
EditTable GroupTable(CProc& proc, std::vector<std::string> keys = {"grp_no", "food_no"});
EditTable KindTable(CProc& proc);      // foodkind.kuv by kind_no
EditTable NeedfeelTable(CProc& proc);  // needfeel.kuv by need_no + feel_no

// Reloads the image and publishes the table once its file was opened: the ending of the
// editors that add and remove links.
// A table held exclusively: open (the open's cause, 0 when held) is tried up to `tries`
// times in all, pauseMs apart, while another holder has the table open (a sharing
// violation); the last cause.
int HoldExclusively(const std::function<int()>& open, int tries, unsigned pauseMs);

void ReloadAndPublish(CProc& proc, EditTable& table, bool opened);
// The width of a character field of the image (0 when unknown).
int FieldWidth(EditTable& table, const std::string& field);

// The requirement-taste table's bytes with its records in ascending key order (bytes
// 1-3), each whole, equal keys in their order; "" when the header's count and record
// length do not fit the file.
std::string SortedRequirementTable(const std::string& bytes);

}  // namespace bex::menu
