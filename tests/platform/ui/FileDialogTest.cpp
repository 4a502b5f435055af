// The file chooser on the headless back end: the folder's sub-folders and the files its
// pattern matches (case ignored, Chinese names in program text), moving between folders,
// a picked or typed name used as given, Cancel.
#include "platform/ui/FileDialog.h"

#include <gtest/gtest.h>

#include "platform/file/FileSystem.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "tests/support/TempDir.h"

namespace h = ui::headless;

namespace {

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h::Use();
    CreateDirectory(dir_ / "sub");
    for (const char* name : {"a.xlsx", "B.XLSX", "c.txt", "表.xlsx", "sub/inner.xlsx"})
      ASSERT_TRUE(WriteWholeFile(dir_ / name, "x"));
  }
  // Queues a click on the listed entry named name of the open chooser (run inside it).
  static void ClickEntry(const CFileDialog& d, const std::string& name) {
    for (size_t i = 0; i < d.Entries().size(); ++i)
      if (d.Entries()[i] == name) {
        const CPoint p = d.EntryRect(i).CenterPoint();
        return h::Click(p.x, p.y);
      }
    ADD_FAILURE() << "no entry " << name;
  }
  TempDir dir_;
};

TEST_F(FileDialogTest, ListsSubFoldersAndTheFilesThePatternMatches) {
  CFileDialog d(TRUE, nullptr, (dir_.path() + "/").c_str(), OFN_HIDEREADONLY, "*.xlsx|*.xlsx||");
  std::vector<std::string> first, inSub;
  h::Call([&] {
    first = d.Entries();
    h::SaveScreen(BinaryDir() + "/file_chooser.png");
    ClickEntry(d, "sub/");
    h::Call([&] {
      inSub = d.Entries();
      ClickEntry(d, "inner.xlsx");
      h::Key(VK_RETURN);
    });
  });
  ASSERT_EQ(d.DoModal(), IDOK);
  EXPECT_EQ(first, (std::vector<std::string>{"../", "sub/", "B.XLSX", "a.xlsx", "表.xlsx"}));
  EXPECT_EQ(inSub, (std::vector<std::string>{"../", "inner.xlsx"}));
  EXPECT_EQ(d.GetPathName(), dir_.path() + "/sub/inner.xlsx");
}

TEST_F(FileDialogTest, ATypedNameIsUsedAsTypedAndCancelGivesNone) {
  struct Case {
    std::string typed;  // UTF-8, as the input method delivers it
    std::string path;   // program text
  } cases[] = {
      {"plain", dir_.path() + "/plain"},
      {GbkToUtf8("新表.xlsx"), dir_.path() + "/新表.xlsx"},
      {"/elsewhere/x.xlsx", "/elsewhere/x.xlsx"},
  };
  for (const Case& c : cases) {
    h::Use();
    CFileDialog d(TRUE, nullptr, (dir_.path() + "/").c_str(), OFN_HIDEREADONLY, "*.xlsx|*.xlsx||");
    h::Type(c.typed);
    h::Key(VK_RETURN);
    ASSERT_EQ(d.DoModal(), IDOK) << c.typed;
    EXPECT_EQ(d.GetPathName(), c.path);
  }
  // A folder typed is opened, not returned; Esc then cancels.
  h::Use();
  CFileDialog d(TRUE, nullptr, (dir_.path() + "/").c_str(), OFN_HIDEREADONLY, "*.xlsx|*.xlsx||");
  std::string folder;
  h::Type("sub");
  h::Key(VK_RETURN);
  h::Call([&] { folder = d.Folder(); });
  h::Key(VK_ESCAPE);
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_EQ(folder, dir_.path() + "/sub/");
  EXPECT_EQ(d.GetPathName(), "");
}

}  // namespace
