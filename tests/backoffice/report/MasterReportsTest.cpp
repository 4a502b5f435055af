// The master-data reports over small tables: headings, widths and cells as golden text.
#include <gtest/gtest.h>

#include <set>

#include "backoffice/report/ReportKit.h"
#include "tests/backoffice/report/ReportFixture.h"
#include "platform/file/FileSystem.h"
#include "storage/MemDbf.h"
#include "tests/support/Golden.h"
#include "tests/support/UnknownFields.h"

namespace reporttest {
namespace {

using bex::Images;

// Each header field is name:type:width. The "*" row is the deleted record with a blank user_no;
// its lossed 1 shows as 是 and its agio_bamt 0 as an empty cell. agio_bamt is in hundredths, so
// 1250 shows as "  12.50" and -5 as "  -0.05".
const char8_t kWorkers[] =
    u8"user_no:C:10,user_namc:C:12,user_name:C:12,user_icno:C:16,lossed:N:1,work_level:C:1,cash:N:1,"
    u8"room_serv:N:1,report:N:1,finish:N:1,ganger:N:1,room_book:N:1,prn_bill:N:1,split_bill:N:1,removebill:N:1,"
    u8"food_down:N:1,temp_bill:N:1,check_bill:N:1,room_open:N:1,undo_level:C:1,pause_food:N:1,no_charge:N:1,"
    u8"rehow:N:1,reprice:N:1,gift_level:C:1,down_range:C:20,start_date:C:10,wheel_day:C:10,agio_bamt:N:10\n"
    u8"001,张三,Zhang,IC0001,0,2,1,1,0,1,0,1,1,0,1,1,0,1,1,3,1,0,1,0,2,01-05,2024.01.01,7,1250\n"
    u8"*,,已删,Gone,,1,,,,,,,,,,,,,,,,,,,,,,,,0\n"
    u8"003,李四,Li,,0,,,,,,,,,,,,,,,,,,,,,,,,-5\n";

// The rights are logical fields holding T or F.
const char8_t kManagers[] =
    u8"user_no:C:10,user_namc:C:11,user_name:C:11,user_icno:C:16,lossed:N:1,food_read:L:1,food_repl:L:1,"
    u8"room_read:L:1,room_repl:L:1,staff_read:L:1,staff_repl:L:1,cash_read:L:1,cash_repl:L:1,sys_read:L:1,"
    u8"sys_repl:L:1,card_repl:L:1,rept_read:L:1,pass_repl:L:1,leag_read:L:1,leag_repl:L:1,bexe_read:L:1,"
    u8"bexe_repl:L:1\n"
    u8"01,经理,Boss,CARD9,0,T,T,T,F,T,F,T,F,T,F,T,T,T,F,F,T,T\n"
    u8"02,店长,Chief,,1,F,F,F,F,F,F,F,F,F,F,F,F,F,F,F,F,F\n";

// M002's group 99 is not in kMemberTypes, so its group-type cells (7 to 11) stay empty, while
// M003's group 01 finds 金卡.
const char8_t kMembers[] =
    u8"leag_no:C:10,leag_namc:C:10,leagrp_no:C:2,used_flag:N:1,phone:C:20,remark:C:40,open_date:C:10\n"
    u8"M001,赵一,01,1,13800000000,VIP,2024.01.02\n"
    u8"M002,钱二,99,0,,,2024.02.03\n"
    u8"M003,孙三,01,1,,常客,\n";
// The records are not in key order: 02 comes before 01.
const char8_t kMemberTypes[] =
    u8"leagrp_no:C:2,leagrpnamc:C:10,dis_only:N:1,agio_no:C:2,agio_level:N:2,leag_room:C:20\n"
    u8"02,普通,0,,0,\n"
    u8"01,金卡,1,A1,5,住客\n";

// A deleted record, and a key "1 " with a trailing space that must not merge with "01".
const char8_t kDepts[] =
    u8"dept_no:C:2,dept_namc:C:10,dept_name:C:10\n"
    u8"01,中厨,Kitchen\n"
    u8"*,,已删,Gone\n"
    u8"1 ,西厨,Western\n";

const char8_t kNeeds[] =
    u8"need_no:C:1,need_namc:C:10,need_name:C:10\n"
    u8"1,做法,Method\n"
    u8"2,口味,Taste\n";

const char8_t kReasons[] =
    u8"reason_no:C:2,reasonnamc:C:10,reasonname:C:10,avoid:L:1,gift:L:1,remove:L:1,tend:L:1\n"
    u8"01,点错,Wrong,T,F,T,F\n"
    u8"02,招待,Treat,F,T,F,T\n";

// The second record is blank in every field.
const char8_t kWeather[] =
    u8"tq_no:C:1,tq_namc:C:10,tq_name:C:10\n"
    u8"1,晴,Sunny\n"
    u8",,\n";

// units_mode runs from 0 to 3. Report 39 shows 按份量计价 for both mode 0 (row 0) and mode 3 (row 3).
const char8_t kUnits[] =
    u8"units:C:4,units_namc:C:8,units_name:C:8,units_mode:N:1\n"
    u8"0001,份,Dish,0\n"
    u8"0002,瓶,Bottle,1\n"
    u8"0003,小时,Hour,2\n"
    u8"0004,斤,Catty,3\n";

// pay_rate 9125 shows as 0.9125. have_tips 1 shows √ and 0 shows 不要; have_card 1 shows 需要 next to
// card_len 16.
const char8_t kPayments[] =
    u8"pay_no:C:4,pay_namc:C:10,pay_name:C:10,pay_rate:N:8,have_card:N:1,card_len:N:2,have_tips:N:1,pay_wise:C:4\n"
    u8"01,现金,Cash,10000,0,0,0,01\n"
    u8"02,港币,HKD,9125,0,0,1,01\n"
    u8"03,信用卡,Card,12345,1,16,1,03\n";

// V01's style 9 has no record in kRoomStyles.
const char8_t kRooms[] =
    u8"room_no:C:4,room_namc:C:10,room_name:C:10,style_no:C:1,floor_no:C:2\n"
    u8"A01,大厅1,Hall 1,1,01\n"
    u8"A02,大厅2,Hall 2,1,01\n"
    u8"V01,贵宾,VIP,9,02\n"
    u8"V02,包房,Room,2,03\n";
const char8_t kRoomStyles[] =
    u8"style_no:C:1,style_namc:C:10,style_name:C:10\n"
    u8"2,包房,Private\n"
    u8"1,大厅,Hall\n";
const char8_t kFloors[] =
    u8"floor_no:C:2,floor_namc:C:10,floor_name:C:10\n"
    u8"01,一楼,1F\n"
    u8"02,二楼,2F\n";

struct GoldenCase {
  int code;
  std::vector<Table> tables;
};

// Every report on its small tables, compared with its golden file.
TEST_F(ReportTest, MasterReportsGolden) {
  const GoldenCase cases[] = {
      {21, {{&Images::worker, U8(kWorkers)}}},
      {22, {{&Images::manager, U8(kManagers)}}},
      {24, {{&Images::leaguer, U8(kMembers)}, {&Images::leagrp, U8(kMemberTypes)}}},
      {31, {{&Images::fooddept, U8(kDepts)}}},
      {36, {{&Images::need, U8(kNeeds)}}},
      {37, {{&Images::reason, U8(kReasons)}}},
      {38, {{&Images::weather, U8(kWeather)}}},
      {39, {{&Images::units, U8(kUnits)}}},
      {51, {{&Images::payment, U8(kPayments)}}},
      {52, {{&Images::room, U8(kRooms)}, {&Images::roomstyl, U8(kRoomStyles)}, {&Images::floor, U8(kFloors)}}},
  };
  // Load replaces the listed images before each run. The golden file is named from the code, so
  // code 51 is compared with report_51.txt.
  for (const GoldenCase& c : cases) {
    Load(c.tables);
    ASSERT_TRUE(Run(c.code)) << c.code;
    const std::string name = "backoffice/report/golden/report_" + std::to_string(c.code) + ".txt";
    EXPECT_TRUE(MatchesGolden(name, Show(sink, frame))) << name << "\n" << Show(sink, frame);
  }
  // The message boxes are checked once, after every case has run, so none of the ten runs may
  // raise a box.
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Exact cells the reports must show, beside the golden files.
TEST_F(ReportTest, MasterReportCells) {
  Load({{&Images::worker, U8(kWorkers)}});
  ASSERT_TRUE(Run(21));
  ASSERT_EQ(sink.columns.size(), 29u);
  // The last of the 29 columns is headed 优惠额 and is 80 wide.
  EXPECT_EQ(sink.columns[28], std::make_pair(std::string("优惠额"), 80));
  EXPECT_EQ(sink.Cell(0, 28), "  12.50");
  EXPECT_EQ(sink.Cell(1, 28), "");
  EXPECT_EQ(sink.Cell(2, 28), "  -0.05");
  EXPECT_EQ(sink.Cell(0, 0), "001       ");  // as stored
  // Cells keep their stored width: user_no is 10 wide, so "001" is padded to ten characters.
  EXPECT_EQ(sink.Cell(1, 0), "          ");  // the deleted, blank-keyed record keeps its row
  EXPECT_EQ(sink.Cell(1, 4), "是");

  Load({{&Images::payment, U8(kPayments)}});
  ASSERT_TRUE(Run(51));
  EXPECT_EQ(sink.Cell(0, 3), "1.0000");
  EXPECT_EQ(sink.Cell(1, 3), "0.9125");
  EXPECT_EQ(sink.Cell(2, 3), "1.2345");
  EXPECT_EQ(sink.Cell(0, 4), "组别");
  EXPECT_EQ(sink.Cell(1, 4), "01  ");
  EXPECT_EQ(sink.Cell(0, 5), "");
  EXPECT_EQ(sink.Cell(0, 6), "");
  EXPECT_EQ(sink.Cell(2, 5), "需要");
  EXPECT_EQ(sink.Cell(2, 6), "16");
  // have_tips 1 gives change: ticked, as the code-table screen and the stations read it.
  EXPECT_EQ(sink.Cell(0, 7), "不要");
  EXPECT_EQ(sink.Cell(1, 7), "√");

  Load({{&Images::leaguer, U8(kMembers)}, {&Images::leagrp, U8(kMemberTypes)}});
  ASSERT_TRUE(Run(24));
  EXPECT_EQ(sink.Cell(1, 6), "99");
  // Row 1 is M002, whose group 99 has no type.
  for (size_t col = 7; col <= 11; ++col) EXPECT_EQ(sink.Cell(1, col), "") << col;
  EXPECT_EQ(sink.Cell(2, 7), "金卡");

  Load({{&Images::units, U8(kUnits)}});
  ASSERT_TRUE(Run(39));
  EXPECT_EQ(sink.Cell(0, 3), "按份量计价");
  EXPECT_EQ(sink.Cell(3, 3), "按份量计价");
}

TEST_F(ReportTest, OperatorLineTimeLabel) {
  bex::CProc clock;
  const std::string time = clock.GetTimeString();
  struct Case {
    int code;
    const char8_t* label;
  } cases[] = {{21, u8" 时间:"}, {22, u8" 时间:"}, {24, u8" 时间:"}, {31, u8" 时间:"}, {32, u8" 时间:"},
               {33, u8" 时间:"}, {34, u8" 时间:"}, {35, u8"时间:"},  {36, u8"时间:"},  {37, u8"时间:"},
               {38, u8"时间:"},  {39, u8"时间:"},  {40, u8"时间:"},  {51, u8" 时间:"}, {52, u8" 时间:"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Run(c.code));
    std::string expected;
    // The expected line is built in UTF-8 and converted to GBK, the encoding the frame holds.
    Utf8ToGbk(U8(u8"操作员工:王经理") + U8(c.label) + time, &expected);
    EXPECT_EQ(frame.operator_line, expected) << c.code;
  }
  // The date line carries the day the report was made.
  std::string label;
  Utf8ToGbk(U8(u8"报表日期:"), &label);
  EXPECT_EQ(frame.date_line, label + clock.GetDateString());
  // 23 is no report code, so Run refuses it.
  EXPECT_FALSE(bex::report::IsReport(23));
  EXPECT_FALSE(Run(23));
}

// An empty table gives the headings and no rows; a report replaces every column and
// row the list held before.
TEST_F(ReportTest, EmptyTablesGiveHeadingsOnly) {
  // The rooms are loaded first so that the sink holds 4 rows; each later run must clear them
  // rather than add to them.
  Load({{&Images::room, U8(kRooms)}, {&Images::roomstyl, U8(kRoomStyles)}, {&Images::floor, U8(kFloors)}});
  ASSERT_TRUE(Run(52));
  ASSERT_EQ(sink.rows.size(), 4u);
  for (int code : {21, 22, 24, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 51, 52}) {
    // The runs after ResetState are expected to find empty tables.
    bex::ResetState();
    const int clears = sink.clears;
    ASSERT_TRUE(Run(code)) << code;
    // Each run clears the sink exactly once.
    EXPECT_EQ(sink.clears, clears + 1) << code;
    EXPECT_FALSE(sink.columns.empty()) << code;
    EXPECT_TRUE(sink.rows.empty()) << code;
    EXPECT_TRUE(boxes.empty()) << code;
  }
}

// The type of two rooms in a row is searched once; a missing type gives an empty cell
// and the next room still finds its own.
TEST_F(ReportTest, RoomTypeLookupSearchesWhenTheKeyChanges) {
  struct Case {
    const char8_t* rooms;
    int searches;
    std::vector<std::string> types;
  } cases[] = {
      {u8"room_no:C:4,room_namc:C:10,room_name:C:10,style_no:C:1,floor_no:C:2\nA01,a,a,1,01\nA02,b,b,1,01\n", 1,
       {U8(u8"大厅"), U8(u8"大厅")}},
      {u8"room_no:C:4,room_namc:C:10,room_name:C:10,style_no:C:1,floor_no:C:2\nA01,a,a,2,01\nA02,b,b,2,01\n", 0,
       {U8(u8"包房"), U8(u8"包房")}},
      {u8"room_no:C:4,room_namc:C:10,room_name:C:10,style_no:C:1,floor_no:C:2\nA01,a,a,9,01\nA02,b,b,9,01\n"
       u8"A03,c,c,2,01\n",
       3, {"", "", U8(u8"包房")}},
  };
  for (const Case& c : cases) {
    Load({{&Images::room, U8(c.rooms)}, {&Images::roomstyl, U8(kRoomStyles)}, {&Images::floor, U8(kFloors)}});
    ASSERT_TRUE(Run(52));
    EXPECT_EQ(bex::report::SearchesOf(bex::state().images.roomstyl), c.searches) << U8(c.rooms);
    ASSERT_EQ(sink.rows.size(), c.types.size());
    for (size_t r = 0; r < c.types.size(); ++r) {
      std::string gbk;
      // The expected types are written in UTF-8 and compared in GBK.
      Utf8ToGbk(c.types[r], &gbk);
      EXPECT_EQ(sink.Cell(r, 3), gbk) << r;
    }
  }
}

// A table without a field the report reads: one box per field for the whole run, and
// the field's cells empty.
TEST_F(ReportTest, MissingFieldShownOncePerRun) {
  // Every table here lacks fields its report reads.
  const ExpectUnknownField anyName("");
  // Only user_no and user_namc exist, over 100 records, so every other field report 21 reads is
  // missing.
  std::string csv = "user_no:C:10,user_namc:C:12\n";
  for (int i = 0; i < 100; ++i) csv += std::to_string(100 + i) + ",n\n";
  Load({{&Images::worker, csv}});
  ASSERT_TRUE(Run(21));
  // user_name, user_icno, lossed, work_level, 19 rights, 3 texts and agio_bamt.
  EXPECT_EQ(boxes.size(), 27u);
  std::set<std::string> unique(boxes.begin(), boxes.end());
  // No field is named twice, however many of the 100 rows read it.
  EXPECT_EQ(unique.size(), boxes.size());
  EXPECT_NE(boxes.front().find("USER_NAME"), std::string::npos);
  ASSERT_EQ(sink.rows.size(), 100u);
  // From column 2 on, every cell of the last row is empty.
  for (size_t col = 2; col < 29; ++col) EXPECT_EQ(sink.Cell(99, col), "") << col;
  // The next run names them again; outside a run the table engine's box is as before.
  ASSERT_TRUE(Run(21));
  // The second run raises the same 27 boxes again, for 54 in all.
  EXPECT_EQ(boxes.size(), 54u);
  CMemDbf c;
  c.Attach(&bex::state().images.worker);
  // Outside a report run, each read of the missing field raises its own box, so two reads take the
  // count from 54 to 56.
  c.GetString("cash");
  c.GetString("cash");
  EXPECT_EQ(boxes.size(), 56u);

  // units lacks units_mode, and payment has only pay_no and pay_namc.
  Load({{&Images::units, "units:C:4,units_namc:C:8,units_name:C:8\n0001,a,b\n"},
        {&Images::payment, "pay_no:C:4,pay_namc:C:10\n01,a\n"}});
  ASSERT_TRUE(Run(39));
  EXPECT_EQ(sink.Cell(0, 3), "");
  ASSERT_TRUE(Run(51));
  // Columns 3 to 7 of report 51 read fields this payment table lacks, so all of them stay empty.
  for (size_t col = 3; col < 8; ++col) EXPECT_EQ(sink.Cell(0, col), "") << col;
}

}  // namespace
}  // namespace reporttest
