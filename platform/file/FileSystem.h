#pragma once
// Folder and file operations on Windows paths (mapped as MapPath says).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFile;

// Windows attribute bits, as the feature-flag and folder tests read them.
enum FileAttribute : unsigned {
  attrReadOnly = 0x01,
  attrHidden = 0x02,
  attrDirectory = 0x10,
  attrArchive = 0x20,
};
constexpr long kNoFile = -1;  // GetFileAttributes of a missing path

// A Windows path ("Y:\zovur\shop\param.KUV", GBK bytes) as a local path: the drive
// letter through the station configuration's drive.<letter> root, '\' to '/', GBK to
// UTF-8, each component matched without regard to case when the exact name is missing.
// Relative paths stay relative to the working folder.
// An exact name costs one look at the disk; only the components that are missing as
// spelled are matched, each in a listing of its folder.
std::string MapPath(const std::string& windowsPath);

// For the file layer's openers, which try the path as spelled first: the local path
// without looking at the disk, and the match of a mapped path found missing as spelled.
std::string MapPathAsSpelled(const std::string& windowsPath);
struct ResolvedPath {
  std::string path;
  bool parentExists;  // the folder that holds the last component exists
  bool fromKept;      // answered by a kept listing: the caller checks it and, when the
                      // name has gone, asks again with trustKept false
};
ResolvedPath ResolveMissingPath(const std::string& mapped, bool trustKept);
// The name a kept listing of the mapped path's folder holds for it (the exact name
// first), without looking at the disk; false when no listing of that folder is kept.
bool MatchInKeptListing(const std::string& mapped, std::string* path);

// While one lives on a thread (a whole load: start-up, a reload), that thread's
// case-insensitive match lists each folder once and keeps the listing; a kept answer
// that no longer opens, or a name the listing lacks, lists the folder again, so a file
// made or removed since is never missed. A load that names many files in another case
// then costs one listing per folder. An exact name still wins without any listing.
// A listing is also kept for the thread's next load, which takes it again (one look at
// the folder instead of a listing) while the folder shows the device, inode and change
// times it had before it was listed, so a name made, removed or renamed since is seen.
class FolderListingCache {
 public:
  FolderListingCache();
  ~FolderListingCache();
  FolderListingCache(const FolderListingCache&) = delete;
  FolderListingCache& operator=(const FolderListingCache&) = delete;

 private:
  void* owned_ = nullptr;  // the listings, when this one started them
};

// The attribute rule: a regular file is exactly attrArchive when its owner may write it
// and its name does not start with '.', attrReadOnly (plus archive) without the owner
// write bit, attrHidden added for a leading '.'; a folder likewise with attrDirectory.
long GetFileAttributes(const std::string& path);

// Each returns true on success; on failure the last-error code holds a SysError.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
// CopyFile onto a copy kept up to date (a backup): a copy that already holds exactly the
// file's bytes is left as it is, since replacing it only makes the disk release the old
// copy's blocks, which is slow where freed blocks are discarded at once.
bool RefreshCopy(const std::string& from, const std::string& to);
bool DeleteFile(const std::string& path);
bool MoveFile(const std::string& from, const std::string& to);
bool CreateDirectory(const std::string& path);
bool RemoveDirectory(const std::string& path);

// Names (not paths) in a folder that match a pattern with '*' and '?', case ignored,
// e.g. ListFolder("Y:\\zovur\\work\\*.KUV"). Sorted. Names come back in GBK.
std::vector<std::string> ListFolder(const std::string& pattern);

// Whole-file read and write. WriteWholeFile writes a temporary file in the same folder
// and renames it into place, so a failure never leaves a truncated file.
bool ReadWholeFile(const std::string& path, std::string* bytes);
// The whole of a file the caller holds open, read from its start; on failure false with
// the cause in LastErrorCode().
bool ReadWholeFile(CFile& file, std::string* bytes);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
// The same for a file the caller holds open exclusively (the hold is its own, so it is
// not refused); the caller closes its handle after the rename.
bool ReplaceHeldFile(const std::string& path, const std::string& bytes);
// Files written whole as WriteWholeFile does, whose bytes reach the disk together: each
// is renamed into place at once with its bytes only sent on their way, and Flush waits
// until every one is on the disk. Until then a power cut may lose them (a killed
// program does not). FlushInBackground lets the disk work while the caller goes on.
class DiskBatch {
 public:
  DiskBatch();
  ~DiskBatch();
  DiskBatch(const DiskBatch&) = delete;
  DiskBatch& operator=(const DiskBatch&) = delete;
  bool WriteWholeFile(const std::string& path, const std::string& bytes);
  // Begins the flush of the files written so far on a thread of its own; Flush waits
  // for it. Nothing may be written to the batch until Flush.
  void FlushInBackground();
  // false when one of the files could not be put on the disk (the last-error code says
  // why); the batch is empty afterwards either way.
  bool Flush();

 private:
  struct Pending;
  std::unique_ptr<Pending> pending_;
};
// Writes a new file whole under a hidden temporary name (".<name>.tmp...", which no
// listing for "*.<ext>" matches) and links it in only when no file of that name exists:
// an existing file is never replaced (false, sysFileExists). A reader sees the whole
// file or none.
bool WriteNewFile(const std::string& path, const std::string& bytes);
// Removes what a writer of this machine that died between making and renaming its
// temporary file left for path (".<name>.tmp.<pid>.<n>" of a process no longer
// running); for documents one station writes, before it writes them again. The number
// removed.
int RemoveStaleTemporaries(const std::string& path);

// Text conversion at the edges (GBK is the program's own encoding).
std::string GbkToUtf8(const std::string& gbk);
// false when the text holds a character GBK cannot represent.
bool Utf8ToGbk(const std::string& utf8, std::string* gbk);
