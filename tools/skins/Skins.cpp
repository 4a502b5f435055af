#include "tools/skins/Skins.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/ui/Canvas.h"

namespace {

// The screens' colours. Where the screens name a colour (dark blue, blue grey, yellow,
// green, red, magenta, background blue) these are our readings of it.
constexpr COLORREF kDarkBlue = RGB(10, 39, 122);
constexpr COLORREF kBlueGrey = RGB(92, 110, 140);
constexpr COLORREF kYellow = RGB(212, 168, 28);
constexpr COLORREF kGreen = RGB(44, 150, 70);
constexpr COLORREF kGreen2 = RGB(22, 118, 96);
constexpr COLORREF kRed = RGB(186, 40, 40);
constexpr COLORREF kMagenta = RGB(168, 44, 150);
constexpr COLORREF kBackBlue = RGB(24, 60, 140);
constexpr COLORREF kBar = RGB(40, 72, 146);
constexpr COLORREF kCancelRow = RGB(58, 42, 48);
constexpr COLORREF kGiftRow = RGB(20, 100, 40);
constexpr COLORREF kFrame = RGB(250, 206, 40);

using K = SkinKind;

// The ordering screen's picture groups of ten: plain, unsent/normal, paused, ordered,
// then further states and their pressed pictures.
constexpr COLORREF kGroup[10] = {kDarkBlue, kBlueGrey, kRed, kGreen, kYellow,
                                 kMagenta, kGreen2, kBlueGrey, kRed, kGreen};
constexpr K kGroupKind[10] = {K::Key, K::Key, K::Key, K::Key, K::Key,
                              K::Key, K::Key, K::Pressed, K::Pressed, K::Pressed};

std::vector<SkinSpec> BuildTable() {
  std::vector<SkinSpec> t = {
      {"kuv", 128, 32, 32, kDarkBlue, K::Key},            // program icon
      {"kuv", 130, 800, 600, kDarkBlue, K::Background},   // main menu; bookings slot 0
      {"kuv", 131, 104, 68, kRed, K::Pressed},            // exit key pressed
      {"kuv", 132, 104, 68, kBlueGrey, K::Pressed},       // menu key pressed
      {"kuv", 133, 104, 68, kBlueGrey, K::Key},           // menu key
      {"kuv", 134, 104, 68, kRed, K::Key},                // exit key
      // The map's key, and the print monitor's place of a station without ports.
      {"kuv", 136, 175, 120, kDarkBlue, K::Key, 39},
      {"kuv", 137, 80, 39, kBlueGrey, K::Key},
      {"kuv", 138, 80, 39, kYellow, K::Key},
      // 39 rows on the map and in the bill view, 40 in the print monitor.
      {"kuv", 139, 80, 40, kGreen, K::Key, 39},
      {"kuv", 140, 80, 39, kGreen2, K::Key},
      {"kuv", 141, 80, 40, kRed, K::Key, 39},
      {"kuv", 145, 80, 39, kMagenta, K::Key},
      {"kuv", 147, 175, 40, kBlueGrey, K::Key, 39},
      {"kuv", 148, 40, 39, kRed, K::Key},
      {"kuv", 149, 40, 39, kBlueGrey, K::Key},
      {"kuv", 153, 408, 328, kDarkBlue, K::Background},   // prompt panel
      {"kuv", 154, 800, 600, kDarkBlue, K::Background},   // table map
      {"kuv", 196, 800, 600, kDarkBlue, K::Background},   // ordering screen
      // List rows of the bill view, the cashier and the bookings: plain, cancelled (dark,
      // so the red reason reads), given away, plain, and the selection frame.
      {"kuv", 198, 700, 60, kBar, K::Key},
      // Shown 44 pixels high in the bill view and the cashier, 30 in the bookings: flat,
      // so a row is whole at any of those heights.
      {"kuv", 199, 700, 60, kCancelRow, K::Row},
      {"kuv", 200, 700, 60, kGiftRow, K::Row},
      {"kuv", 201, 700, 60, kBlueGrey, K::Row},
      {"kuv", 202, 700, 60, kFrame, K::Row},
      {"kuv", 207, 300, 100, kBar, K::Background},        // print monitor job panel
      {"kuv", 211, 227, 198, kBackBlue, K::Background},   // empty table tile
      {"kuv", 212, 90, 49, kBlueGrey, K::Key},
      {"kuv", 213, 90, 49, kYellow, K::Key},
      {"kuv", 214, 90, 49, kGreen, K::Key},
      {"kuv", 215, 90, 49, kGreen2, K::Key},
      {"kuv", 216, 90, 49, kRed, K::Key},
      {"kuv", 217, 90, 49, kMagenta, K::Key},
  };
  // Ordering screen grids: 156-166 at 100 x 49, 167-175 at 131 x 49, 176-185 at
  // 175 x 49, 186-195 at 40 x 39; each id takes its slot's place in the group.
  struct Group { UINT first, last; int w, h; int firstSlot; };
  for (Group g : {Group{156, 166, 100, 49, 0}, Group{167, 175, 131, 49, 1}, Group{176, 185, 175, 49, 0},
                  Group{186, 195, 40, 39, 0}})
    for (UINT id = g.first; id <= g.last; ++id) {
      int slot = (g.firstSlot + static_cast<int>(id - g.first)) % 10;
      t.push_back({"kuv", id, g.w, g.h, kGroup[slot], kGroupKind[slot]});
    }
  // The back office: its icon, the whole-screen background, the keypad prompt's panel,
  // and the 55 skins of the window kit (skin slot n is bitmap 131 + n), in groups of
  // one size each, coloured in turn.
  t.push_back({"bex", 128, 32, 32, kDarkBlue, K::Key});
  t.push_back({"bex", 129, 800, 600, kDarkBlue, K::Background});
  t.push_back({"bex", 130, 408, 328, kDarkBlue, K::Background});
  for (Group g : {Group{132, 137, 80, 39, 1}, Group{138, 139, 40, 39, 2}, Group{140, 140, 175, 39, 3},
                  Group{141, 150, 100, 39, 0}, Group{151, 160, 131, 39, 0}, Group{161, 170, 175, 39, 0},
                  Group{171, 181, 40, 39, 0}, Group{182, 186, 700, 60, 1}})
    for (UINT id = g.first; id <= g.last; ++id) {
      int slot = (g.firstSlot + static_cast<int>(id - g.first)) % 10;
      t.push_back({"bex", id, g.w, g.h, kGroup[slot], kGroupKind[slot]});
    }
  // The print monitor's port boxes are 40 rows high, the ordering grid's 39.
  for (SkinSpec& s : t)
    if (std::string(s.program) == "kuv" && (s.id == 189 || s.id == 191)) {
      s.height = 40;
      s.key_height = 39;
    }
  std::sort(t.begin(), t.end(), [](const SkinSpec& a, const SkinSpec& b) {
    return std::string(a.program) != b.program ? std::string(a.program) < b.program : a.id < b.id;
  });
  return t;
}

std::uint32_t Shade(COLORREF c, int percent) {
  auto ch = [&](int v) {
    int r = percent >= 0 ? v + (255 - v) * percent / 100 : v * (100 + percent) / 100;
    return static_cast<std::uint32_t>(std::clamp(r, 0, 255));
  };
  return ch(GetRValue(c)) << 16 | ch(GetGValue(c)) << 8 | ch(GetBValue(c));
}

// The rows of the key look (the whole skin unless it has a panel below).
int KeyHeight(const SkinSpec& skin) {
  return skin.key_height > 0 && skin.key_height < skin.height ? skin.key_height : skin.height;
}

// Rows 0 to height - 1 shaded from top to bottom percent of the skin's colour, inside a
// one-pixel edge shaded by edge percent.
void FillShaded(const SkinSpec& skin, int height, int top, int bottom, int edge, Canvas* out) {
  int h = std::max(1, height - 1);
  for (int y = 0; y < height; ++y)
    out->Fill(CRect(0, y, skin.width, y + 1), Shade(skin.color, top + (bottom - top) * y / h));
  std::uint32_t frame = Shade(skin.color, edge);
  out->Fill(CRect(0, 0, skin.width, 1), frame);
  out->Fill(CRect(0, height - 1, skin.width, height), frame);
  out->Fill(CRect(0, 0, 1, height), frame);
  out->Fill(CRect(skin.width - 1, 0, skin.width, height), frame);
}

// Below the key look: a flat panel in the skin's colour, framed on the sides and at the
// bottom like the key.
void FillPanelBelow(const SkinSpec& skin, int from, int edge, Canvas* out) {
  if (from >= skin.height) return;
  out->Fill(CRect(0, from, skin.width, skin.height), Shade(skin.color, 0));
  std::uint32_t frame = Shade(skin.color, edge);
  out->Fill(CRect(0, skin.height - 1, skin.width, skin.height), frame);
  out->Fill(CRect(0, from, 1, skin.height), frame);
  out->Fill(CRect(skin.width - 1, from, skin.width, skin.height), frame);
}

bool MakeFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

}  // namespace

const std::vector<SkinSpec>& SkinTable() {
  static const std::vector<SkinSpec> table = BuildTable();
  return table;
}

void DrawSkin(const SkinSpec& skin, Canvas* out) {
  out->Resize(skin.width, skin.height);
  if (skin.kind == SkinKind::Background) {
    // A gentle fall from slightly lighter at the top to the colour at the bottom.
    FillShaded(skin, skin.height, 8, 0, 25, out);
    return;
  }
  if (skin.kind == SkinKind::Row) {
    // Flat, so any top part of it looks the same; the top and side edges frame the
    // part shown, the next row's top edge closes it below.
    FillShaded(skin, skin.height, 0, 0, -30, out);
    return;
  }
  const int height = KeyHeight(skin);
  bool pressed = skin.kind == SkinKind::Pressed;
  FillShaded(skin, height, pressed ? -18 : 14, pressed ? -34 : -10, -55, out);
  FillPanelBelow(skin, height, -55, out);
  // A highlight inside the top-left edge on a raised key.
  if (!pressed && skin.width > 4 && height > 4) {
    std::uint32_t light = Shade(skin.color, 35);
    out->Fill(CRect(1, 1, skin.width - 1, 2), light);
    out->Fill(CRect(1, 1, 2, height - 1), light);
  }
}

bool GenerateSkins(const std::string& outDir, std::string* error) {
  if (!MakeFolder(outDir)) {
    if (error) *error = "cannot create " + outDir;
    return false;
  }
  Canvas canvas;
  for (const SkinSpec& s : SkinTable()) {
    std::string folder = outDir + "/" + s.program;
    if (!MakeFolder(folder)) {
      if (error) *error = "cannot create " + folder;
      return false;
    }
    DrawSkin(s, &canvas);
    if (!canvas.SavePng(folder + "/" + std::to_string(s.id) + ".png", error)) return false;
  }
  return true;
}
