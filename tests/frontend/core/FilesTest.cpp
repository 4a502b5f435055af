// Whole-file load and save of images.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "platform/file/File.h"
#include "tests/frontend/core/CoreFixture.h"

namespace {

// The installation maps drive Y:, so the test paths resolve into a temporary folder.
class WholeFileTest : public ::testing::Test {
 protected:
  CoreInstallation inst;
};

// A failed load leaves the image's old content; the last argument decides whether a missing file
// returns causeFileNotFound or 0, while a missing folder gives causeBadPath.
TEST_F(WholeFileTest, MissingFileReportsOnlyWhenAsked) {
  TableImage image;
  image.Replace("old content");
  EXPECT_EQ(CProc::LoadFileImage(&image, "Y:\\zovur\\nofile.KUV", 0), 0);
  EXPECT_EQ(image.Bytes(), "old content");
  EXPECT_EQ(CProc::LoadFileImage(&image, "Y:\\zovur\\nofile.KUV", 1), causeFileNotFound);
  EXPECT_EQ(image.Bytes(), "old content");
  EXPECT_EQ(CProc::LoadFileImage(&image, "Y:\\nofolder\\x\\nofile.KUV", 1), causeBadPath);
}

// The cause is only returned; the caller adds it to the last error code, which the load leaves at
// 7.
TEST_F(WholeFileTest, LoadNeitherReadsNorChangesTheLastErrorCode) {
  // start-up adds each result to the code itself
  inst.WriteFile("Y:\\zovur\\t.KUV", "abc");
  TableImage image;
  LastErrorCode() = 7;
  EXPECT_EQ(CProc::LoadFileImage(&image, "Y:\\zovur\\t.KUV", 1), 0);
  EXPECT_EQ(image.Bytes(), "abc");
  EXPECT_EQ(CProc::LoadFileImage(&image, "Y:\\zovur\\nofile.KUV", 1), causeFileNotFound);
  EXPECT_EQ(LastErrorCode(), 7);
  LastErrorCode() = 0;
}

TEST_F(WholeFileTest, LoadReplacesTheWholeContent) {
  // Both image kinds are checked; the unique_ptr deletes each one after its pass.
  for (CFile* image : {static_cast<CFile*>(new TableImage), static_cast<CFile*>(new CMemFile)}) {
    std::unique_ptr<CFile> owner(image);
    const std::string longer(5000, 'x');
    image->SetLength(0);
    image->Write(longer.data(), static_cast<unsigned>(longer.size()));
    inst.WriteFile("Y:\\zovur\\t.KUV", "abc");
    EXPECT_EQ(CProc::LoadFileImage(image, "Y:\\zovur\\t.KUV", 1), 0);
    // The 5000-byte content shrinks to the file's 3 bytes, and a read of 4 bytes returns only 3.
    EXPECT_EQ(image->GetLength(), 3u);
    char buf[4] = {};
    image->SeekToBegin();
    EXPECT_EQ(image->Read(buf, 4), 3u);
    EXPECT_EQ(std::string(buf, 3), "abc");

    inst.WriteFile("Y:\\zovur\\empty.KUV", "");
    EXPECT_EQ(CProc::LoadFileImage(image, "Y:\\zovur\\empty.KUV", 1), 0);
    EXPECT_EQ(image->GetLength(), 0u);
  }
}

// Reloads read into the storage the content before last left: whatever its size, each
// reload holds exactly the file's bytes, and what the image held stays untouched by the
// next read until the swap.
TEST_F(WholeFileTest, ReloadsIntoReusedStorageHoldExactlyTheFile) {
  TableImage image;
  const std::string sizes[] = {std::string(70000, 'a'), std::string(3, 'b'), std::string(90000, 'c'),
                               std::string(69999, 'd'), std::string(0, 'e'), std::string(5, 'f')};
  std::string before;
  for (const std::string& content : sizes) {
    inst.WriteFile("Y:\\zovur\\t.KUV", content);
    const std::string held = image.Bytes();
    // Before each load the image must still hold the previous file's bytes.
    EXPECT_EQ(held, before);
    EXPECT_EQ(CProc::LoadFileImage(&image, "Y:\\zovur\\t.KUV", 1), 0);
    EXPECT_EQ(image.Bytes(), content) << content.size();
    before = content;
  }
  image.Clear();
  // Clearing releases the spare storage too, so nothing is left to take.
  EXPECT_TRUE(image.TakeSpare().empty());  // an emptied image keeps no storage
}

TEST_F(WholeFileTest, SaveLeavesExactlyTheImage) {
  inst.WriteFile("Y:\\docs\\doc.KUV", std::string(5000, 'o'));
  TableImage image;
  image.Replace(std::string(100, 'n'));
  EXPECT_EQ(CProc::SaveFileImage(&image, "Y:\\docs\\doc.KUV"), 0);
  // The 5000-byte file shrinks to the 100 bytes saved, with no old tail left.
  EXPECT_EQ(inst.Read("Y:\\docs\\doc.KUV"), std::string(100, 'n'));

  CMemFile mem(std::string("new file"));
  EXPECT_EQ(CProc::SaveFileImage(&mem, "Y:\\docs\\fresh.KUV"), 0);
  EXPECT_EQ(inst.Read("Y:\\docs\\fresh.KUV"), "new file");

  // an image of any size is saved whole (here well over 64000 bytes), and back down to
  // nothing
  std::string big(200000, 'b');
  // A digit every 997 bytes makes any misplaced or repeated chunk change the bytes read back.
  for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('0' + i % 10);
  image.Replace(big);
  EXPECT_EQ(CProc::SaveFileImage(&image, "Y:\\docs\\doc.KUV"), 0);
  EXPECT_EQ(inst.Read("Y:\\docs\\doc.KUV"), big);
  image.Clear();
  EXPECT_EQ(CProc::SaveFileImage(&image, "Y:\\docs\\doc.KUV"), 0);
  EXPECT_EQ(inst.Read("Y:\\docs\\doc.KUV"), "");

  // no temporary file is left beside it
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(inst.Local("Y:\\docs"))) ++entries;
  // Only doc.KUV and fresh.KUV remain in the folder.
  EXPECT_EQ(entries, 2);
}

TEST_F(WholeFileTest, SaveWhileAnotherHolderHasTheFileOpenIsRefused) {
  inst.WriteFile("Y:\\zovur\\held.KUV", "before");
  CFile other;
  ASSERT_TRUE(other.Open("Y:\\zovur\\held.KUV", CFile::modeRead | CFile::shareDenyNone));
  CMemFile mem(std::string("after"));
  LastErrorCode() = 0;
  // Another open handle on the file makes the save fail with causeSharingViolation, leaving the
  // file as it was.
  EXPECT_EQ(CProc::SaveFileImage(&mem, "Y:\\zovur\\held.KUV"), causeSharingViolation);
  EXPECT_EQ(LastErrorCode(), 0);  // the result is the only report
  other.Close();
  EXPECT_EQ(inst.Read("Y:\\zovur\\held.KUV"), "before");
}

TEST_F(WholeFileTest, SaveFailuresGiveTheirCauseAndKeepTheOldFile) {
  CMemFile mem(std::string("content"));
  EXPECT_EQ(CProc::SaveFileImage(&mem, "Y:\\nofolder\\x.KUV"), causeBadPath);

  inst.WriteFile("Y:\\zovur\\ro.KUV", "read-only table");
  // With only owner read permission left, the save must return causeAccessDenied and keep the old
  // bytes.
  std::filesystem::permissions(inst.Local("Y:\\zovur\\ro.KUV"), std::filesystem::perms::owner_read);
  EXPECT_EQ(CProc::SaveFileImage(&mem, "Y:\\zovur\\ro.KUV"), causeAccessDenied);
  EXPECT_EQ(inst.Read("Y:\\zovur\\ro.KUV"), "read-only table");
}

}  // namespace
