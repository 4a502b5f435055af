// Send states: uploading new lines, keeping the files' states in step, the pipeline.
#include <string>
#include <vector>

#include "platform/file/File.h"
#include "tests/frontend/printing/RoomFixture.h"
#include "tests/support/LockHolder.h"

namespace {

using V = std::vector<std::string>;

// Adds nothing to RoomTest, so each test starts with room A01 locked by this station, its tables
// opened and its images loaded, and TearDown clears the append hook and the prompts.
class SendStatesTest : public RoomTest {};

TEST_F(SendStatesTest, PipelineVariantsEndAtTheirStates) {
  struct Case {
    CProc::SendKind kind;
    const char* state;
  } cases[] = {
      {CProc::SendKind::kOrder, "2"},
      {CProc::SendKind::kWithSummary, "3"},
      {CProc::SendKind::kWithoutSummary, "3"},
      {CProc::SendKind::kBillView, "3"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Incrementing before use makes the first case's no 00000001 and the fourth 00000004. Each
    // taste shares its line's no, which ties it to that line.
    const std::string no = "0000000" + std::to_string(++n);
    AddLine({no, "1001", "宫保鸡丁", "01", "01"});  // blank state: uploaded like 0
    AddTaste({no, "少辣"});
    ASSERT_EQ(proc.SendToKitchen(c.kind), 0);
    // Only the newest line is checked in each case, in the image and in both room files, because
    // earlier lines keep whatever state their own send left.
    EXPECT_EQ(ImageColumn(images.cur_food, "sent").back(), c.state) << n;
    EXPECT_EQ(FileColumn("food", "sent").back(), c.state) << n;
    EXPECT_EQ(FileColumn("feel", "sent").back(), c.state) << n;
  }
  // After four sends the food file holds the same line numbers, in the same order, as the image,
  // so no line was uploaded twice.
  EXPECT_EQ(FileColumn("food", "no"), ImageColumn(images.cur_food, "no"));
  // The send without summary also moves lines an earlier plain send left at 2.
  AddLine({"00000009", "1001", "宫保鸡丁", "01", "01"});
  ASSERT_EQ(proc.SendToKitchen(CProc::SendKind::kOrder), 0);
  ASSERT_EQ(proc.SendToKitchen(CProc::SendKind::kWithoutSummary), 0);
  // The five lines are the four from the cases plus 00000009. The first case's line and 00000009
  // were last moved to 2 by plain sends, and they now stand at 3 like the rest.
  EXPECT_EQ(FileColumn("food", "sent"), V(5, "3"));
}

TEST_F(SendStatesTest, OpenFailuresSendNothingAndSayWhy) {
  AddLine({"00000001", "1001", "宫保鸡丁", "01", "01"});
  std::string info;
  // With the hold flag cleared, the send is refused with code 2 and the text in info.
  hold_held = 0;
  EXPECT_EQ(proc.SendToKitchen(CProc::SendKind::kWithSummary, &info), 2);
  EXPECT_EQ(info, "文件没有锁定!");
  hold_held = 1;
  // The hold is restored but the room's feel file is removed, so opening the room files fails with
  // code 1.
  ASSERT_EQ(::remove(shop.Local(RoomFile("feel")).c_str()), 0);
  EXPECT_EQ(proc.SendToKitchen(CProc::SendKind::kWithSummary, &info), 1);
  EXPECT_EQ(info, "打开文件失败!");
  // Neither refusal marked the line in the image or wrote it to the food file.
  EXPECT_EQ(ImageColumn(images.cur_food, "sent"), V{""});
  EXPECT_TRUE(FileColumn("food", "no").empty());
}

TEST_F(SendStatesTest, TastesReachTheFileBeforeTheirLine) {
  // The line is given state 0 explicitly, where other tests leave it blank.
  AddLine({"00000001", "1001", "宫保鸡丁", "01", "01"}, "0");
  for (const char* t : {"少辣", "多葱", "不要花生"}) AddTaste({"00000001", t});
  std::vector<std::pair<uint32_t, uint32_t>> counts;  // (food, feel) before each append
  CDbf::SetAppendHook([&] { counts.emplace_back(proc.dbf[CProc::kRoomFood].RecordCount(), proc.dbf[CProc::kRoomFeel].RecordCount()); });
  ASSERT_EQ(proc.OpenRoomTablesIfLocked(room), 0);
  proc.UploadNewLines();
  proc.CloseRoomTables();
  // There are four appends. The three tastes go in first while the food count is still 0, and the
  // line's own append comes last, after three tastes are already in the feel file.
  const std::vector<std::pair<uint32_t, uint32_t>> want = {{0, 0}, {0, 1}, {0, 2}, {0, 3}};
  EXPECT_EQ(counts, want);
  // UploadNewLines on its own leaves state 1 in both files.
  EXPECT_EQ(FileColumn("feel", "sent"), V(3, "1"));
  EXPECT_EQ(FileColumn("food", "sent"), V{"1"});
}

TEST_F(SendStatesTest, HeldLineKeepsItsStateThroughAResync) {
  AddLine({"00000001", "1001", "宫保鸡丁", "01", "01"});
  ASSERT_EQ(proc.SendToKitchen(CProc::SendKind::kWithSummary), 0);
  {  // the kitchen call writes 4 into the file only
    CDbf food;
    ASSERT_EQ(food.Open(RoomFile("food")), 0);
    // Record 1 is the only line in the food file, the one the first send uploaded.
    food.Go(1);
    food.SetInt("sent", 4);
  }
  AddLine({"00000002", "1002", "清蒸鱼", "02", "01"});
  ASSERT_EQ(proc.SendToKitchen(CProc::SendKind::kWithSummary), 0);
  // The second send leaves the file's 4 on the first line even though that line's image still
  // holds 3, and it sets only the new line to 3.
  EXPECT_EQ(FileColumn("food", "sent"), (V{"4", "3"}));
}

TEST_F(SendStatesTest, InterleavedAndTakenOffTastesKeepTheirOwnStates) {
  AddLine({"00000001", "1001", "宫保鸡丁", "01", "01"});
  AddLine({"00000002", "1002", "清蒸鱼", "02", "01"});
  AddTaste({"00000001", "少辣"});
  AddTaste({"00000002", "清淡"});
  // The record number is kept so this taste can be deleted from the image before the upload.
  const int takenOff = AddTaste({"00000001", "多葱"});
  AddTaste({"00000001", "加蛋"});
  {
    CMemDbf c;
    c.Attach(&images.cur_feel);
    c.Go(takenOff);
    c.Delete();
  }
  ASSERT_EQ(proc.OpenRoomTablesIfLocked(room), 0);
  proc.UploadNewLines();
  EXPECT_EQ(FileColumn("feel", "feel_name"), (V{"少辣", "加蛋", "清淡"}));  // grouped by line
  // The kitchen moves only the second line's taste on; the first line's stay.
  CMemDbf feel;
  feel.Attach(&images.cur_feel);
  for (feel.GoTop(); !feel.IsEof(); feel.Skip(1))
    if (feel.GetString("no") == "00000002") feel.SetInt("sent", 2);
  proc.SyncSentStates();
  proc.CloseRoomTables();
  EXPECT_EQ(FileColumn("feel", "sent"), (V{"1", "1", "2"}));
}

TEST_F(SendStatesTest, FailedAppendKeepsTheLineForTheNextSend) {
  AddLine({"00000001", "1001", "宫保鸡丁", "01", "01"});
  AddTaste({"00000001", "少辣"});
  AddLine({"00000002", "1002", "清蒸鱼", "02", "01"});
  AddTaste({"00000002", "清淡"});
  AddTaste({"00000002", "少盐"});
  AddLine({"00000003", "1003", "米饭", "XX", "01"});
  // appends counts every append. Append 1 is line one's taste, 2 is line one, 3 is line two's
  // first taste, and 4 is its second taste, where the disk-full exception is thrown.
  int appends = 0;
  CDbf::SetAppendHook([&] {
    if (++appends == 4) throw CFileException(causeDiskFull, 0, "feel");  // the second line's second taste
  });
  ASSERT_EQ(proc.SendToKitchen(CProc::SendKind::kWithSummary), 0);
  // The failed append produces exactly one message, the file error text, yet the send still
  // returns 0.
  ASSERT_EQ(messages, V{CProc::GetFileErrorText(causeDiskFull)});
  EXPECT_EQ(FileColumn("food", "no"), V{"00000001"});
  EXPECT_EQ(FileColumn("food", "sent"), V{"3"});
  // Line one went through the whole pipeline to 3. Lines two and three never reached the food
  // file.
  EXPECT_EQ(ImageColumn(images.cur_food, "sent"), (V{"3", "", ""}));  // still new: blank reads 0
  EXPECT_EQ(ImageColumn(images.cur_feel, "sent"), (V{"3", "1", "0"}));  // line 2's first taste is in, waiting for its line

  CDbf::SetAppendHook(nullptr);
  // Without the hook, a second send uploads what is left. The taste already in the file is not
  // appended again, so each taste name appears only once.
  ASSERT_EQ(proc.SendToKitchen(CProc::SendKind::kWithSummary), 0);
  EXPECT_EQ(FileColumn("food", "no"), (V{"00000001", "00000002", "00000003"}));
  EXPECT_EQ(FileColumn("feel", "feel_name"), (V{"少辣", "清淡", "少盐"}));
  EXPECT_EQ(FileColumn("food", "sent"), V(3, "3"));
  EXPECT_EQ(FileColumn("feel", "sent"), V(3, "3"));
}

// A state write that another station's lock refuses is said, never passed over; the
// image keeps its state and the next sync brings the file level.
TEST_F(SendStatesTest, RefusedStateWriteIsSaid) {
  AddLine({"00000001", "1001", "宫保鸡丁", "01", "01"});
  AddTaste({"00000001", "少辣"});
  ASSERT_EQ(proc.OpenRoomTablesIfLocked(room), 0);
  proc.UploadNewLines();
  ASSERT_EQ(FileColumn("food", "sent"), V{"1"});
  // The first record of both images is moved to 2 while the files still hold 1, so each sync has a
  // write to make.
  for (auto* image : {&images.cur_food, &images.cur_feel}) {
    CMemDbf c;
    c.Attach(image);
    c.GoTop();
    c.SetInt("sent", 2);
  }
  struct Round {
    const char* held;  // "" none
    size_t said;
    const char *food, *feel;
  } rounds[] = {{"food", 1, "1", "1"}, {"feel", 1, "2", "1"}, {"", 0, "2", "2"}};
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.held);
    messages.clear();
    if (r.held[0] != 0) {
      // The other holder's lock lasts only for this block, so it is released before the checks
      // below read the files.
      TableLockHolder other(RoomFile(r.held));
      ASSERT_TRUE(other.Holding());
      proc.SyncSentStates();
    } else {
      proc.SyncSentStates();
    }
    ASSERT_EQ(messages.size(), r.said);
    if (r.said > 0) {
      EXPECT_FALSE(messages[0].empty());
    }
    EXPECT_EQ(FileColumn("food", "sent"), V{r.food});
    EXPECT_EQ(FileColumn("feel", "sent"), V{r.feel});
    // The images keep 2 in every round, so a refused write never rolls the image back.
    EXPECT_EQ(ImageColumn(images.cur_food, "sent"), V{"2"});
    EXPECT_EQ(ImageColumn(images.cur_feel, "sent"), V{"2"});
  }
  proc.CloseRoomTables();
}

}  // namespace
