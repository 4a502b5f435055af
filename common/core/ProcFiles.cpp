// Whole-file load and save of table images, file-error texts and order-state texts.
#include <new>

#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"

namespace {

// Puts the bytes into the image as its whole content; false when it cannot grow.
bool StoreImage(CFile* image, std::string&& bytes) {
  if (auto* table = dynamic_cast<TableImage*>(image)) {
    table->Replace(std::move(bytes));
    return true;
  }
  if (auto* mem = dynamic_cast<CMemFile*>(image)) {
    mem->SetBytes(std::move(bytes));
    return true;
  }
  try {
    image->SetLength(bytes.size());
    image->SeekToBegin();
    if (!bytes.empty()) image->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    return true;
  } catch (const CFileException&) {
    return false;
  }
}

}  // namespace

// The image's whole content, taken at one moment.
std::string ImageBytes(CFile* image) {
  if (auto* table = dynamic_cast<TableImage*>(image)) return table->Bytes();
  if (auto* mem = dynamic_cast<CMemFile*>(image)) return mem->Bytes();
  std::string bytes(image->GetLength(), '\0');
  image->SeekToBegin();
  if (!bytes.empty()) bytes.resize(image->Read(bytes.data(), static_cast<unsigned>(bytes.size())));
  return bytes;
}

int CProc::LoadFileImage(CFile* image, const std::string& path, int report) {
  CFile file;
  CFileException error;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone, &error)) {
    if (!report) return 0;
    return error.m_cause != causeNone ? error.m_cause : causeGeneric;
  }
  std::string block;
  if (auto* table = dynamic_cast<TableImage*>(image)) block = table->TakeSpare();
  int result = 0;
  if (!ReadOpenedFile(file, report, &block, &result)) return result;
  return StoreImage(image, std::move(block)) ? 0 : 1;
}

bool CProc::ReadOpenedFile(CFile& file, int report, std::string* block, int* result) {
  // The length Open saw; the block keeps whatever storage it brings (a reload's spare),
  // so only bytes beyond its old size are filled before the read overwrites them.
  const uint64_t length = file.LengthAtOpen();
  if (length > CMemFile::kMaxLength) {
    *result = 1;
    return false;
  }
  try {
    block->resize(length);
  } catch (const std::bad_alloc&) {
    *result = 1;
    return false;
  }
  uint64_t got = 0;
  try {
    got = length ? file.Read(block->data(), static_cast<unsigned>(length)) : 0;
  } catch (const CFileException&) {
    got = 0;  // a read error counts as a short read
  }
  file.Close();
  if (got < length) {
    *result = report ? 10 : 0;
    return false;
  }
  return true;
}

int CProc::SaveFileImage(CFile* image, const std::string& path, bool held) {
  std::string bytes;
  try {
    bytes = ImageBytes(image);
  } catch (const std::bad_alloc&) {
    return 1;
  } catch (const CFileException&) {
    return causeGeneric;
  }
  // Written to a temporary file beside the target and renamed into place while the
  // target is held exclusively: a failed write never leaves a truncated table.
  // The result carries the failure; the thread's last-error code stays as it was.
  const int lastError = LastErrorCode();
  int cause = causeNone;
  if (!(held ? ReplaceHeldFile(path, bytes) : WriteWholeFile(path, bytes))) {
    cause = CauseFromSysError(LastErrorCode());
    if (cause == causeNone) cause = causeGeneric;
  }
  LastErrorCode() = lastError;
  return cause;
}

std::string CProc::GetFileErrorText(int cause) {
  static const char* const kTexts[] = {
      "",
      "不可预知的错误!",
      "文件没有找到!",
      "路径不对!",
      "打开的文件太多!",
      "拒绝访问!",
      "无效文件!",
      "当前目录存在同名文件!",
      "目录已满!",
      "无效定位!",
      "存取错误或网络故障!",
      "共享冲突!",
      "已经锁定!",
      "储存空间不够!",
      "文件已结束!",
  };
  if (cause < 1 || cause > 14) return "";
  return kTexts[cause];
}

std::string CProc::GetOrderStateText(int state) {
  static const char* const kTexts[] = {"未上传", "未出单",  "无总单",  "已送单",  "叫起",
                                       "来得",   "追单1次", "追单2次", "追单3次", "已出品"};
  std::string text = (state >= 0 && state <= 9) ? kTexts[state] : "";
  if (state >= 0 && state <= 2) ++unsent_count;
  text += "        ";
  return text.substr(0, 8);
}
