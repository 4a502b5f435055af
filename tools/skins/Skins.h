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
};

const std::vector<SkinSpec>& SkinTable();

// Draws one skin (exposed for the tests and the benchmark).
class Canvas;
void DrawSkin(const SkinSpec& skin, Canvas* out);

// Writes every skin of the table; false with *error on the first file that fails.
bool GenerateSkins(const std::string& outDir, std::string* error);
