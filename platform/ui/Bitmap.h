#pragma once
// Bitmaps: pictures loaded by resource number (or name) from the resource folder, or
// from a PNG file, or made blank for drawing.
#include <memory>
#include <string>

#include "platform/ui/Canvas.h"
#include "platform/ui/WinTypes.h"

class CDC;

struct BITMAP {
  int bmType = 0;
  int bmWidth = 0;
  int bmHeight = 0;
  int bmWidthBytes = 0;
  int bmPlanes = 1;
  int bmBitsPixel = 32;
};

class CBitmap {
 public:
  CBitmap() = default;
  virtual ~CBitmap() = default;
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  // Resource <folder>/<space>/<id>.png, or <name>.png for a named resource.
  BOOL LoadBitmap(UINT id);
  BOOL LoadBitmap(LPCTSTR name);
  // A PNG file by its path (GBK bytes, as the program holds names).
  BOOL LoadFromFile(const std::string& path);
  // A blank (black) picture of the given size.
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  BOOL CreateBitmap(int width, int height);
  BOOL DeleteObject();

  bool IsLoaded() const { return pixels_ != nullptr; }
  CSize GetSize() const;
  int GetBitmap(BITMAP* info) const;

  // The pixels; Mutable copies them first when another bitmap shares them.
  const Canvas& Pixels() const;
  Canvas& Mutable();

 private:
  std::shared_ptr<Canvas> pixels_;
};

namespace ui {

// The resource folder: set explicitly, else the station configuration's "resources",
// else "res" beside the program.
void SetResourceFolder(const std::string& folder);
std::string ResourceFolder();
// The program's number space: "kuv" for the front end, "bex" for the back office.
void SetResourceSpace(const std::string& space);
std::string ResourceSpace();
std::string ResourcePath(UINT id);
std::string ResourcePath(const std::string& name);

// Loaded pictures are kept by path so that screens opened again do not decode again;
// a changed file (size or time) is read anew.
void ForgetLoadedPictures();

}  // namespace ui
