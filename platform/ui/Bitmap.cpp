/*
 * Loads pictures for CBitmap from PNG files and keeps them in a process-wide cache keyed by path.
 * Resource paths are built as folder/space/id-or-name.png, where the folder comes from an explicit
 * setting, else the station configuration's "resources" key, else "res" beside the executable.
 * LoadPicture checks a cached entry against the file's size and modification time before reusing
 * it, so bitmaps loading the same unchanged file share one Canvas. CBitmap::Mutable copies a
 * shared Canvas before writing, which keeps cached pixels as read. One mutex guards the folder,
 * the space and the cache.
 */
#include "platform/ui/Bitmap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/system/StationConfig.h"
#include "platform/ui/Text.h"

namespace ui {
namespace {

std::mutex g_mutex;
std::string g_folder;
std::string g_space = "kuv";

struct CachedPicture {
  long long size = -1;
  long long mtime = 0;
  std::shared_ptr<Canvas> pixels;
};
std::map<std::string, CachedPicture> g_cache;

std::string ProgramFolder() {
  char buf[4096];
  // readlink does not terminate its result, so exactly n bytes are taken; on failure the current
  // directory "." is used.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::shared_ptr<Canvas> LoadPicture(const std::string& path) {
  struct stat st;
  // Missing paths and non-regular files fail before the cache is touched, so they leave no entry.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  // operator[] creates an empty entry for a new path; a failed decode erases it again so no empty
  // entry stays behind.
  auto& entry = g_cache[path];
  if (entry.pixels && entry.size == st.st_size && entry.mtime == st.st_mtime) return entry.pixels;
  auto canvas = std::make_shared<Canvas>();
  // Decoding runs while g_mutex is held, so other loads, folder and space changes wait for it.
  if (!canvas->LoadPng(path)) {
    g_cache.erase(path);
    return nullptr;
  }
  entry.size = st.st_size;
  entry.mtime = st.st_mtime;
  entry.pixels = canvas;
  return canvas;
}

}  // namespace

void SetResourceFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_folder = folder;
}

std::string ResourceFolder() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The lock is released before the configuration is read, since that takes its own mutex.
    if (!g_folder.empty()) return g_folder;
  }
  std::string configured = StationConfig::Get().Value("resources");
  // A configured value wins only when non-empty; otherwise the folder is "res" beside the
  // executable, or "./res" when readlink fails.
  return configured.empty() ? ProgramFolder() + "/res" : configured;
}

void SetResourceSpace(const std::string& space) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_space = space;
}

std::string ResourceSpace() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_space;
}

std::string ResourcePath(UINT id) { return ResourceFolder() + "/" + ResourceSpace() + "/" + std::to_string(id) + ".png"; }

std::string ResourcePath(const std::string& name) {
  // Names are held as GBK and converted to UTF-8 so the file name matches the local file system.
  return ResourceFolder() + "/" + ResourceSpace() + "/" + GbkToUtf8Text(name) + ".png";
}

void ForgetLoadedPictures() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_cache.clear();
}

}  // namespace ui

BOOL CBitmap::LoadBitmap(UINT id) {
  auto p = ui::LoadPicture(ui::ResourcePath(id));
  if (!p) return FALSE;
  pixels_ = p;
  return TRUE;
}

BOOL CBitmap::LoadBitmap(LPCTSTR name) {
  // A null or empty name fails without touching the disk.
  if (!name || !*name) return FALSE;
  auto p = ui::LoadPicture(ui::ResourcePath(std::string(name)));
  if (!p) return FALSE;
  pixels_ = p;
  return TRUE;
}

BOOL CBitmap::LoadFromFile(const std::string& path) {
  // A GBK path with backslashes, such as "pics\a.png", becomes the UTF-8 path "pics/a.png" before
  // the file is opened.
  std::string local = ui::GbkToUtf8Text(path);
  for (char& c : local)
    if (c == '\\') c = '/';
  auto p = ui::LoadPicture(local);
  if (!p) return FALSE;
  pixels_ = p;
  return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) { return CreateBitmap(width, height); }

BOOL CBitmap::CreateBitmap(int width, int height) {
  if (width <= 0 || height <= 0) return FALSE;
  pixels_ = std::make_shared<Canvas>(width, height, 0);
  return TRUE;
}

BOOL CBitmap::DeleteObject() {
  // Returns whether there was a picture to drop; the pixels are released only when no other holder
  // remains.
  BOOL had = IsLoaded();
  pixels_.reset();
  return had;
}

CSize CBitmap::GetSize() const {
  return pixels_ ? CSize(pixels_->Width(), pixels_->Height()) : CSize();
}

int CBitmap::GetBitmap(BITMAP* info) const {
  if (!info) return 0;
  *info = BITMAP();
  if (!pixels_) return 0;
  info->bmWidth = pixels_->Width();
  info->bmHeight = pixels_->Height();
  // Each row is four bytes per pixel, matching the 32-bit pixel words.
  info->bmWidthBytes = pixels_->Width() * 4;
  return sizeof(BITMAP);
}

const Canvas& CBitmap::Pixels() const {
  // A shared empty canvas stands in when nothing is loaded, so callers always get a valid
  // reference.
  static const Canvas empty;
  return pixels_ ? *pixels_ : empty;
}

Canvas& CBitmap::Mutable() {
  if (!pixels_) pixels_ = std::make_shared<Canvas>();
  // A Canvas held elsewhere, including one still in the picture cache, is copied before it is
  // handed out for writing, so other bitmaps and later loads keep the file's pixels.
  if (pixels_.use_count() > 1) pixels_ = std::make_shared<Canvas>(*pixels_);
  return *pixels_;
}
