#pragma once
// The skin bitmaps of the screens, drawn from one table of resource number, size and
// colour, written as <outDir>/<program>/<number>.png (the resource folder's layout).
#include <string>
#include <vector>

#include "platform/ui/WinTypes.h"

enum class SkinKind {
  Background,  // a whole screen or panel: flat, with a gentle fall of light
  Key,         // a soft key: gently shaded, one-pixel border
  Pressed,     // the pressed picture of a key: a shade darker
  Row,         // a list row: flat, framed, still whole when only its top part is shown
};

struct SkinSpec {
  const char* program;  // "kuv" (front end) or "bex" (back office)
  UINT id;
  int width, height;
  COLORREF color;
  SkinKind kind;
  // For a skin that one screen draws whole and another only in its top rows: the
  // height of the key look. The rows below it are a framed flat panel (one row: a
  // thicker bottom edge), so both screens see a whole picture. 0: the full height.
  int key_height = 0;
};

const std::vector<SkinSpec>& SkinTable();

// Draws one skin (exposed for the tests and the benchmark).
class Canvas;
void DrawSkin(const SkinSpec& skin, Canvas* out);

// Writes every skin of the table; false with *error on the first file that fails.
bool GenerateSkins(const std::string& outDir, std::string* error);
