// Folder and file operations on Windows paths, mapped onto the local tree.
#include "platform/file/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <iconv.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file/File.h"
#include "platform/file/WriteHook.h"
#include "platform/system/StationConfig.h"

namespace {

constexpr off_t kShareSentinel = static_cast<off_t>(1) << 62;  // as in File.cpp

bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// ---- iconv at the edges ---------------------------------------------------------------

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  // Converts in; with lenient, an unconvertible byte becomes '?' and conversion goes on.
  bool Run(const std::string& in, std::string* out, bool lenient) {
    out->clear();
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[1024];
    bool ok = true;
    while (left > 0) {
      char* dst = buf;
      size_t room = sizeof buf;
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      out->append(buf, static_cast<size_t>(dst - buf));
      if (r == static_cast<size_t>(-1)) {
        if (errno == E2BIG) continue;
        ok = false;
        if (!lenient) return false;
        out->push_back('?');
        ++src;
        --left;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    char* dst = buf;
    size_t room = sizeof buf;
    iconv(cd_, nullptr, nullptr, &dst, &room);
    out->append(buf, static_cast<size_t>(dst - buf));
    return ok;
  }

 private:
  iconv_t cd_;
};

Converter& GbkToUtf8Converter() {
  thread_local Converter c("UTF-8", "GBK");
  return c;
}
Converter& Utf8ToGbkConverter() {
  thread_local Converter c("GBK", "UTF-8");
  return c;
}

// ---- paths ----------------------------------------------------------------------------

// '\' to '/' outside double-byte characters (a GBK trail byte may be 0x5C).
std::string Slashes(const std::string& gbk) {
  std::string out;
  out.reserve(gbk.size());
  for (size_t i = 0; i < gbk.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (IsGbkLead(c) && i + 1 < gbk.size()) {
      out.push_back(gbk[i]);
      out.push_back(gbk[++i]);
    } else {
      out.push_back(c == '\\' ? '/' : gbk[i]);
    }
  }
  return out;
}

bool EqualsNoCaseAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// What a look at a folder shows of its entries: the folder itself and its change times
// (a name made, removed or renamed in it changes both).
struct FolderStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  struct timespec mtime = {}, ctime = {};
  bool operator==(const FolderStamp& o) const {
    return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

FolderStamp StampOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim}; }

// The folder's names in byte order; false when it does not open as a folder. Read with
// the kernel's directory reads straight, one open and no look at the folder besides.
bool ListNames(const std::string& dir, std::vector<std::string>* names) {
  names->clear();
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  alignas(struct dirent64) char buffer[32768];
  for (;;) {
    const ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
      const std::string name = e->d_name;
      if (name != "." && name != "..") names->push_back(name);
      at += e->d_reclen;
    }
  }
  ::close(fd);
  std::sort(names->begin(), names->end());
  return true;
}

// The name that stands for comp in a folder's sorted names: the exact name when it is
// there, else the first in byte order that equals it without regard to case.
bool FirstMatch(const std::vector<std::string>& sorted, const std::string& comp, std::string* best) {
  if (std::binary_search(sorted.begin(), sorted.end(), comp)) {
    *best = comp;
    return true;
  }
  for (const std::string& name : sorted)
    if (EqualsNoCaseAscii(name, comp)) {
      *best = name;
      return true;
    }
  return false;
}

// The listings kept while a FolderListingCache lives on this thread, by folder. A kept
// listing answers without looking at the disk; the opener checks its answer by opening
// it, and a name it does not hold, or one no longer there, is looked for in a fresh
// listing, so a file made or removed since is never missed.
using Listings = std::map<std::string, std::vector<std::string>>;
thread_local Listings* t_listings = nullptr;

// A folder's listing kept from one load for the next, with the folder's stamp as a look
// at it showed before it was listed: a later load takes the listing while a look at the
// folder shows the same stamp, so a name made, removed or renamed since (an exact name
// among them) is never missed. A listing without a stamp (the folder's first) only asks
// the next load to look at the folder before listing it again. A folder whose names
// changed within the last seconds before the look has no stamp kept: a change in the same
// tick of the file system's clock would leave its modification time as it was.
struct StampedListing {
  bool stamped = false;
  FolderStamp stamp;
  std::vector<std::string> names;
};
thread_local std::map<std::string, StampedListing> t_stamped;
thread_local std::map<std::string, FolderStamp> t_looked;  // looks taken before a listing
constexpr size_t kStampedFolders = 64;
constexpr time_t kSettledSeconds = 2;

void KeepStamped(const std::string& dir, const std::vector<std::string>& names) {
  StampedListing kept;
  auto look = t_looked.find(dir);
  if (look != t_looked.end()) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    kept.stamped = now.tv_sec - look->second.mtime.tv_sec >= kSettledSeconds;
    kept.stamp = look->second;
    t_looked.erase(look);
  }
  if (t_stamped.size() >= kStampedFolders) t_stamped.clear();
  kept.names = names;
  t_stamped[dir] = std::move(kept);
}

// The listing of the folder kept during this load, else one kept from an earlier load
// whose folder still shows its stamp (it is kept for this load then); null for none.
const std::vector<std::string>* KeptNames(const std::string& dir) {
  if (t_listings == nullptr) return nullptr;
  auto it = t_listings->find(dir);
  if (it != t_listings->end()) return &it->second;
  auto old = t_stamped.find(dir);
  if (old == t_stamped.end()) return nullptr;
  struct stat st;
  const bool looked = ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (looked && old->second.stamped && StampOf(st) == old->second.stamp)
    return &((*t_listings)[dir] = old->second.names);
  t_stamped.erase(old);
  if (looked) {
    if (t_looked.size() >= kStampedFolders) t_looked.clear();
    t_looked[dir] = StampOf(st);
  }
  return nullptr;
}

// The first name of the folder in byte order that equals comp without regard to case,
// from a fresh listing (kept when listings are kept); *listed is false when the folder
// does not open.
bool MatchInFolder(const std::string& dir, const std::string& comp, std::string* best, bool* listed = nullptr) {
  std::vector<std::string> names;
  const bool opened = ListNames(dir, &names);
  if (listed != nullptr) *listed = opened;
  if (!opened) return false;
  const bool found = FirstMatch(names, comp, best);
  if (t_listings != nullptr) {
    KeepStamped(dir, names);
    (*t_listings)[dir] = std::move(names);
  }
  return found;
}

}  // namespace

FolderListingCache::FolderListingCache() {
  if (t_listings == nullptr) {
    owned_ = new Listings();
    t_listings = static_cast<Listings*>(owned_);
  }
}

FolderListingCache::~FolderListingCache() {
  if (owned_ == nullptr) return;
  delete static_cast<Listings*>(owned_);
  t_listings = nullptr;
}

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool MatchInKeptListing(const std::string& mapped, std::string* path) {
  if (t_listings == nullptr || mapped.empty() || mapped.back() == '/') return false;
  const size_t slash = mapped.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : mapped.substr(0, slash);
  const std::vector<std::string>* names = KeptNames(folder);
  std::string best;
  if (names == nullptr || !FirstMatch(*names, mapped.substr(slash + 1), &best)) return false;
  *path = Join(slash == std::string::npos ? "" : folder, best);
  return true;
}

ResolvedPath ResolveMissingPath(const std::string& path, bool trustKept) {
  ResolvedPath out{path, false, false};
  if (path.empty()) return out;
  const bool absolute = path[0] == '/';
  const bool trailing = path.size() > 1 && path.back() == '/';
  std::vector<std::string> comps;
  for (size_t i = 0; i < path.size();) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) comps.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  if (comps.empty()) return out;
  auto prefix = [&](size_t n) {
    std::string p = absolute ? "/" : "";
    for (size_t i = 0; i < n; ++i) p = Join(p, comps[i]);
    return p;
  };
  auto folderOf = [](const std::string& p) { return p.empty() ? std::string(".") : p; };
  const size_t n = comps.size();
  auto finish = [&](std::string resolved, bool parentExists) {
    if (trailing && (resolved.empty() || resolved.back() != '/')) resolved += '/';
    out.path = std::move(resolved);
    out.parentExists = parentExists;
    return out;
  };

  // A kept listing of the folder answers for the last component at no cost.
  const std::string parent = prefix(n - 1);
  if (trustKept && t_listings != nullptr) {
    const std::vector<std::string>* names = KeptNames(folderOf(parent));
    std::string best;
    if (names != nullptr && FirstMatch(*names, comps[n - 1], &best)) {
      out.fromKept = true;
      return finish(Join(parent, best), true);
    }
  }
  if (t_listings != nullptr) t_listings->erase(folderOf(parent));  // stale or not listed

  // The folder that holds the name, listed as spelled: where only the name's case
  // differs (the usual case), that listing answers.
  const std::string& last = comps[n - 1];
  if (last != "." && last != "..") {
    std::string best;
    bool listed = false;
    const bool found = MatchInFolder(folderOf(parent), last, &best, &listed);
    if (listed) return finish(Join(parent, found ? best : last), true);
  }

  // The deepest folder that exists as spelled; only the components below it are matched.
  size_t k = n - 1;
  while (k > 0 && !Exists(prefix(k))) --k;
  std::string cur = prefix(k);
  for (size_t i = k; i < n; ++i) {
    const std::string& comp = comps[i];
    std::string exact = Join(cur, comp);
    // Below a folder that was matched, a component spelled right is taken as it stands.
    if (comp == "." || comp == ".." || (i > k && Exists(exact))) {
      cur = exact;
      continue;
    }
    std::string best;
    if (!MatchInFolder(folderOf(cur), comp, &best)) {
      // Nothing below a missing component exists: the rest keeps its spelling.
      for (size_t r = i; r < n; ++r) cur = Join(cur, comps[r]);
      return finish(cur, i == n - 1);
    }
    cur = Join(cur, best);
  }
  return finish(cur, true);
}

namespace {

std::string BaseName(const std::string& native) {
  std::string p = native;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string ParentOf(const std::string& native) {
  size_t slash = native.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

bool Fail(int sysErr) {
  LastErrorCode() = sysErr;
  return false;
}

int MissingError(const std::string& native) {
  struct stat st;
  std::string parent = ParentOf(native);
  return (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? sysFileNotFound : sysPathNotFound;
}

// Takes the share sentinel of an existing file, as Windows refuses to delete, move or
// replace a file that another handle has open: exclusively (refused while anyone has the
// file open) or shared (refused only while someone holds it exclusively). Returns the
// descriptor holding it (close it when done), or -1 with *sysErr set.
int TakeSentinel(const std::string& native, short type, int* sysErr) {
  int fd = ::open(native.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && type == F_RDLCK && (errno == EACCES || errno == EPERM)) fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *sysErr = errno == ENOENT ? MissingError(native) : SysErrorFromErrno(errno);
    return -1;
  }
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kShareSentinel;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_SETLK, &fl) != 0 && (errno == EAGAIN || errno == EACCES)) {
    ::close(fd);
    *sysErr = sysSharingViolation;
    return -1;
  }
  return fd;
}

int TakeExclusive(const std::string& native, int* sysErr) { return TakeSentinel(native, F_WRLCK, sysErr); }

// ---- wildcard match over GBK characters -------------------------------------------------

std::vector<std::string> Chars(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t w = (IsGbkLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    out.push_back(s.substr(i, w));
    i += w;
  }
  return out;
}

bool WildMatch(const std::string& pattern, const std::string& name) {
  std::vector<std::string> p = Chars(pattern), n = Chars(name);
  size_t pi = 0, ni = 0, starP = std::string::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == "*") {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && (p[pi] == "?" || EqualsNoCaseAscii(p[pi], n[ni]))) {
      ++pi;
      ++ni;
    } else if (starP != std::string::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == "*") ++pi;
  return pi == p.size();
}

// 0, or the SysError of the failed write.
int WriteAll(int fd, const char* p, size_t n) {
  if (n == 0) return 0;
  if (int hookErr = writehook::Pass()) return hookErr;
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return SysErrorFromErrno(errno);
    }
    if (w == 0) return sysDiskFull;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

// Writes bytes whole to a fresh hidden file beside native (".<name>.tmp.<pid>.<n>"), with
// mode when given; 0 and its name in *temp, else the SysError with nothing left behind.
// With started, the bytes are only sent on their way to the disk and the open handle
// comes back there, for the caller to wait on and close.
int WriteTemporary(const std::string& native, const std::string& bytes, const mode_t* mode, bool sync,
                   std::string* temp, int* started = nullptr) {
  static std::atomic<unsigned> counter{0};
  *temp = Join(ParentOf(native), "." + BaseName(native) + ".tmp." + std::to_string(getpid()) + "." +
                                     std::to_string(counter.fetch_add(1)));
  int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int e = errno;
    return e == ENOENT ? sysPathNotFound : SysErrorFromErrno(e);
  }
  int err = WriteAll(fd, bytes.data(), bytes.size());
  if (!err && mode != nullptr && fchmod(fd, *mode) != 0) err = SysErrorFromErrno(errno);
  if (!err && started != nullptr) {
    // A failure to start shows when the caller waits on the handle.
    sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    err = writehook::Pass();
    if (!err) {
      *started = fd;
      return 0;
    }
  }
  if (!err && sync && fsync(fd) != 0) err = SysErrorFromErrno(errno);
  if (::close(fd) != 0 && !err) err = SysErrorFromErrno(errno);
  if (!err) err = writehook::Pass();
  if (err) ::unlink(temp->c_str());
  return err;
}

// Writes bytes to a temporary file in the target's folder and renames it over the target.
// An existing target is held by its share sentinel meanwhile: exclusively when refuseOpen
// (refused while anyone has it open), else shared (refused only while someone holds it
// exclusively). It keeps its permission bits; a read-only target is refused.
bool ReplaceFile(const std::string& native, const std::string& bytes, bool refuseOpen, bool failIfExists,
                 bool sync, bool heldByCaller = false, int* started = nullptr) {
  int holdFd = -1;
  mode_t mode = 0666;
  struct stat st;
  const bool exists = stat(native.c_str(), &st) == 0;
  if (exists) {
    if (failIfExists) return Fail(sysFileExists);
    if (S_ISDIR(st.st_mode)) return Fail(sysAccessDenied);
    if (!(st.st_mode & S_IWUSR)) return Fail(sysAccessDenied);
    int err = 0;
    // A caller that holds the file exclusively already keeps every other opener out.
    if (!heldByCaller) holdFd = TakeSentinel(native, refuseOpen ? F_WRLCK : F_RDLCK, &err);
    if (holdFd < 0 && !heldByCaller) return Fail(err);
    mode = st.st_mode & 07777;
  }
  std::string temp;
  int err = WriteTemporary(native, bytes, exists ? &mode : nullptr, sync, &temp, started);
  if (err) {
    if (holdFd >= 0) ::close(holdFd);
    return Fail(err);
  }
  int r = failIfExists ? renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, native.c_str(), RENAME_NOREPLACE)
                       : ::rename(temp.c_str(), native.c_str());
  if (r != 0 && failIfExists && (errno == EINVAL || errno == ENOSYS)) r = ::rename(temp.c_str(), native.c_str());
  if (r != 0) err = errno == EEXIST ? sysFileExists : SysErrorFromErrno(errno);
  if (holdFd >= 0) ::close(holdFd);
  if (err) {
    if (started != nullptr) ::close(std::exchange(*started, -1));
    ::unlink(temp.c_str());
    return Fail(err);
  }
  return true;
}

}  // namespace

std::string GbkToUtf8(const std::string& gbk) {
  std::string out;
  GbkToUtf8Converter().Run(gbk, &out, true);
  return out;
}

bool Utf8ToGbk(const std::string& utf8, std::string* gbk) {
  std::string out;
  bool ok = Utf8ToGbkConverter().Run(utf8, &out, false);
  if (ok && gbk) *gbk = std::move(out);
  return ok;
}

std::string MapPathAsSpelled(const std::string& windowsPath) {
  std::string p = Slashes(windowsPath);
  if (p.size() >= 2 && p[1] == ':' &&
      ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    std::string letter(1, UpperAscii(p[0]));
    std::string root = StationConfig::Get().Value("drive." + letter);
    // A drive without a configured root maps to a folder that does not exist, so every
    // operation on it fails with "path not found" instead of touching the local root.
    if (root.empty()) root = "/nonexistent-kuv-drive/" + letter;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::string rest = p.substr(2);
    if (rest.empty() || rest[0] != '/') rest.insert(0, "/");
    p = root + rest;
  }
  // ASCII reads the same in GBK and UTF-8: only a path with other bytes is converted.
  if (std::all_of(p.begin(), p.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return p;
  std::string utf8;
  if (!GbkToUtf8Converter().Run(p, &utf8, false)) utf8 = p;  // not GBK: bytes as they are
  return utf8;
}

std::string MapPath(const std::string& windowsPath) {
  const std::string spelled = MapPathAsSpelled(windowsPath);
  if (spelled.empty() || Exists(spelled)) return spelled;
  ResolvedPath r = ResolveMissingPath(spelled, true);
  if (r.fromKept && !Exists(r.path)) r = ResolveMissingPath(spelled, false);
  return r.path;
}

long GetFileAttributes(const std::string& path) {
  std::string native = MapPath(path);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return kNoFile;
  unsigned attr = S_ISDIR(st.st_mode) ? attrDirectory : attrArchive;
  if (!(st.st_mode & S_IWUSR)) attr |= attrReadOnly;
  std::string name = BaseName(native);
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attr |= attrHidden;
  return static_cast<long>(attr);
}

namespace {

bool CopyInto(const std::string& from, const std::string& to, bool failIfExists, bool leaveSame) {
  std::string bytes;
  bool exists = false;
  {
    CFile src;
    CFileException ex;
    if (!src.Open(from, CFile::modeRead | CFile::shareDenyNone, &ex)) return Fail(ex.m_lOsError);
    std::string dstNative = MapPath(to);
    struct stat sst, dst;
    exists = stat(dstNative.c_str(), &dst) == 0;
    if (exists && failIfExists) return Fail(sysFileExists);
    if (exists && fstat(src.Descriptor(), &sst) == 0 && sst.st_dev == dst.st_dev && sst.st_ino == dst.st_ino)
      return Fail(sysSharingViolation);  // a copy onto itself
    if (!ReadWholeFile(src, &bytes)) return false;
  }
  if (leaveSame && exists) {
    std::string held;
    if (ReadWholeFile(to, &held) && held == bytes) return true;
  }
  // Written aside and renamed in, so a station killed half way leaves the old file or
  // the whole copy, never an empty table. A target that another holder has open
  // exclusively (a room's lock file) is refused with a sharing violation.
  return ReplaceFile(MapPath(to), bytes, false, failIfExists, false);
}

}  // namespace

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  return CopyInto(from, to, failIfExists, false);
}

bool RefreshCopy(const std::string& from, const std::string& to) { return CopyInto(from, to, false, true); }

bool DeleteFile(const std::string& path) {
  std::string native = MapPath(path);
  struct stat st;
  if (lstat(native.c_str(), &st) != 0) return Fail(errno == ENOENT ? MissingError(native) : SysErrorFromErrno(errno));
  if (S_ISDIR(st.st_mode)) return Fail(sysAccessDenied);
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return Fail(sysAccessDenied);  // read-only
  int fd = -1;
  if (S_ISREG(st.st_mode)) {
    int err = 0;
    fd = TakeExclusive(native, &err);
    if (fd < 0) return Fail(err);
  }
  if (int hookErr = writehook::Pass()) {
    if (fd >= 0) ::close(fd);
    return Fail(hookErr);
  }
  int r = ::unlink(native.c_str());
  int e = errno;
  if (fd >= 0) ::close(fd);
  if (r != 0) return Fail(SysErrorFromErrno(e));
  return true;
}

bool MoveFile(const std::string& from, const std::string& to) {
  std::string src = MapPath(from);
  std::string dst = MapPath(to);
  struct stat st;
  if (lstat(src.c_str(), &st) != 0) return Fail(errno == ENOENT ? MissingError(src) : SysErrorFromErrno(errno));
  int fd = -1;
  if (S_ISREG(st.st_mode)) {
    int err = 0;
    fd = TakeExclusive(src, &err);
    if (fd < 0 && err == sysSharingViolation) return Fail(err);
  }
  if (int hookErr = writehook::Pass()) {
    if (fd >= 0) ::close(fd);
    return Fail(hookErr);
  }
  int r = renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE);
  int e = errno;
  if (r != 0 && (e == EINVAL || e == ENOSYS)) {  // a file system without the flag
    struct stat dt;
    if (lstat(dst.c_str(), &dt) == 0) {
      r = -1;
      e = EEXIST;
    } else {
      r = ::rename(src.c_str(), dst.c_str());
      e = errno;
    }
  }
  if (fd >= 0) ::close(fd);
  if (r != 0) {
    if (e == EEXIST) return Fail(sysAlreadyExists);
    if (e == ENOENT) return Fail(sysPathNotFound);
    return Fail(SysErrorFromErrno(e));
  }
  return true;
}

bool CreateDirectory(const std::string& path) {
  std::string native = MapPath(path);
  if (::mkdir(native.c_str(), 0777) != 0) {
    if (errno == EEXIST) return Fail(sysAlreadyExists);
    if (errno == ENOENT) return Fail(sysPathNotFound);
    return Fail(SysErrorFromErrno(errno));
  }
  return true;
}

bool RemoveDirectory(const std::string& path) {
  std::string native = MapPath(path);
  if (::rmdir(native.c_str()) != 0) {
    if (errno == ENOTEMPTY || errno == EEXIST) return Fail(sysDirNotEmpty);
    if (errno == ENOENT) return Fail(MissingError(native));
    return Fail(SysErrorFromErrno(errno));
  }
  return true;
}

std::vector<std::string> ListFolder(const std::string& pattern) {
  std::vector<std::string> out;
  // Split at the last separator outside a double-byte character.
  size_t cut = std::string::npos;
  for (size_t i = 0; i < pattern.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(pattern[i]);
    if (IsGbkLead(c) && i + 1 < pattern.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/' || (i == 1 && c == ':')) cut = i;
  }
  std::string folder = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
  std::string mask = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  if (mask.empty() || mask == "*.*") mask = "*";
  std::string native = folder.empty() ? "." : MapPath(folder);
  DIR* d = opendir(native.c_str());
  if (!d) {
    Fail(errno == ENOENT || errno == ENOTDIR ? sysPathNotFound : SysErrorFromErrno(errno));
    return out;
  }
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string gbk;
    if (!Utf8ToGbk(name, &gbk)) continue;  // a name the program cannot spell
    if (WildMatch(mask, gbk)) out.push_back(gbk);
  }
  closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  CFile f;
  CFileException ex;
  if (!f.Open(path, CFile::modeRead | CFile::shareDenyNone, &ex)) return Fail(ex.m_lOsError);
  return ReadWholeFile(f, bytes);
}

bool ReadWholeFile(CFile& file, std::string* bytes) {
  file.SeekToBegin();
  std::string data;
  // Room for the length seen at the open, so a large file is not copied again and again
  // as the buffer grows; a file that grew meanwhile is still read whole.
  data.reserve(static_cast<size_t>(std::min<uint64_t>(file.LengthAtOpen(), uint64_t{1} << 32)));
  char buf[65536];
  for (;;) {
    int err = 0;
    long n = file.ReadSome(buf, sizeof buf, &err);
    if (n < 0) return Fail(err);
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  if (bytes) *bytes = std::move(data);
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  // The target is replaced as a whole, which the programs do with an exclusive open: a file
  // that another handle has open is refused with a sharing violation.
  return ReplaceFile(MapPath(path), bytes, true, false, true);
}

bool ReplaceHeldFile(const std::string& path, const std::string& bytes) {
  return ReplaceFile(MapPath(path), bytes, true, false, true, true);
}

struct DiskBatch::Pending {
  std::vector<int> files;  // open handles of the files written, flushed and closed by Sync
  std::thread flusher;
  int err = 0;  // the first flush's SysError, set by Sync

  void Sync() {
    for (int fd : files) {
      if (fsync(fd) != 0 && err == 0) err = SysErrorFromErrno(errno);
      ::close(fd);
    }
    files.clear();
  }
};

DiskBatch::DiskBatch() : pending_(std::make_unique<Pending>()) {}

DiskBatch::~DiskBatch() { Flush(); }

bool DiskBatch::WriteWholeFile(const std::string& path, const std::string& bytes) {
  int fd = -1;
  if (!ReplaceFile(MapPath(path), bytes, true, false, false, false, &fd)) return false;
  pending_->files.push_back(fd);
  return true;
}

void DiskBatch::FlushInBackground() {
  if (pending_->flusher.joinable() || pending_->files.empty()) return;
  Pending* p = pending_.get();
  pending_->flusher = std::thread([p] { p->Sync(); });
}

bool DiskBatch::Flush() {
  if (pending_->flusher.joinable()) pending_->flusher.join();
  pending_->Sync();
  const int err = std::exchange(pending_->err, 0);
  return err == 0 || Fail(err);
}

int RemoveStaleTemporaries(const std::string& path) {
  const std::string native = MapPath(path);
  const std::string prefix = "." + BaseName(native) + ".tmp.";
  const std::string folder = ParentOf(native);
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return 0;
  std::vector<std::string> stale;
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // The writer's process number, then '.' and its counter.
    const std::string rest = name.substr(prefix.size());
    size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string::npos || rest.find_first_not_of("0123456789.") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::strtol(rest.substr(0, dot).c_str(), nullptr, 10));
    if (pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH)) continue;
    stale.push_back(Join(folder, name));
  }
  closedir(d);
  int removed = 0;
  for (const std::string& temp : stale)
    if (writehook::Pass() == 0 && ::unlink(temp.c_str()) == 0) ++removed;
  return removed;
}

bool WriteNewFile(const std::string& path, const std::string& bytes) {
  const std::string native = MapPath(path);
  std::string temp;
  int err = WriteTemporary(native, bytes, nullptr, true, &temp);
  if (err) return Fail(err);
  // link() refuses an existing name, also over a network file system.
  if (::link(temp.c_str(), native.c_str()) != 0) err = errno == EEXIST ? sysFileExists : SysErrorFromErrno(errno);
  ::unlink(temp.c_str());
  if (err) return Fail(err);
  return true;
}
