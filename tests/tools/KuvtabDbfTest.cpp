// A table written by kuvtab opens and reads right through the disk cursor.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "storage/Dbf.h"
#include "storage/MemDbf.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tools/kuvtab/KuvTable.h"

namespace {

std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

TEST(KuvtabWithDbf, DiskCursorReadsWhatKuvtabWrote) {
  TempDir dir;
  WriteTextFile(dir / "food.csv", U8(u8"food_no:C:4,food_namc:C:20,price:N:10:2,food_max:N:4,pause:L:1,open_date:D:8\n"
                                     u8"0101,清蒸石斑鱼,188.00,5,F,20240102\n"
                                     u8"*,0102,红烧肉,48.50,,T,\n"
                                     u8"0103,麻婆豆腐,-1.25,0,T,19991231\n"));
  std::string error;
  ASSERT_TRUE(kuvtab::BuildKuvFile(dir / "food.csv", dir / "food.KUV", &error)) << error;

  CDbf dbf;
  ASSERT_EQ(dbf.Open(dir / "food.KUV"), 0);
  EXPECT_EQ(dbf.FieldCount(), 6);
  EXPECT_EQ(dbf.RecordCount(), 3u);
  EXPECT_EQ(dbf.LiveCount(), 2);
  EXPECT_EQ(dbf.RecordLength(), 1 + 4 + 20 + 10 + 4 + 1 + 8);
  EXPECT_EQ(dbf.FieldName(2), "FOOD_NAMC");
  EXPECT_EQ(dbf.FieldOffset(3), 25u);

  dbf.GoTop();
  ASSERT_FALSE(dbf.IsEof());
  EXPECT_EQ(dbf.GetString("food_no"), "0101");
  EXPECT_EQ(dbf.GetString("FOOD_NAMC"), "清蒸石斑鱼");  // GBK, as the program holds text
  EXPECT_EQ(dbf.GetString("price"), "188.00");
  EXPECT_EQ(dbf.GetInt("food_max"), 5);
  EXPECT_EQ(dbf.GetString("pause"), "F");
  EXPECT_EQ(dbf.GetString("open_date"), "20240102");

  dbf.Skip(1);  // the deleted record is passed over
  ASSERT_FALSE(dbf.IsEof());
  EXPECT_EQ(dbf.RecNo(), 3u);
  EXPECT_EQ(dbf.GetString("food_namc"), "麻婆豆腐");
  EXPECT_EQ(dbf.GetString("price"), "-1.25");
  EXPECT_EQ(dbf.GetInt("food_max"), 0);
  EXPECT_EQ(dbf.GetString("pause"), "T");
  dbf.Skip(1);
  EXPECT_TRUE(dbf.IsEof());

  EXPECT_EQ(dbf.LocateFirst("food_no", '=', "0103"), 0);
  EXPECT_EQ(dbf.RecNo(), 3u);
  dbf.Close();
}

// A table the engine has changed (appends without an end marker, a pack, GBK text cut
// at the field width, a NUL written into a text field) dumps to the values the cursor
// reads, and that CSV builds back into a table that dumps the same.
TEST(KuvtabWithDbf, TablesTheEngineChangedDumpAndBuildBack) {
  TempDir dir;
  WriteTextFile(dir / "food.csv", U8(u8"food_no:C:4,food_namc:C:5,price:N:8:2,pause:L:1\n"
                                     u8"0101,鱼,18.00,F\n"
                                     u8"0102,肉,8.50,T\n"));
  std::string error;
  ASSERT_TRUE(kuvtab::BuildKuvFile(dir / "food.csv", dir / "food.KUV", &error)) << error;
  {
    CDbf dbf;
    ASSERT_EQ(dbf.Open(dir / "food.KUV"), 0);
    dbf.GoTop();
    EXPECT_TRUE(dbf.Delete());
    dbf.AppendBlank();
    dbf.SetString("food_no", "0103");
    dbf.SetString("food_namc", "\xC7\xE5\xD5\xF4\xD3\xE3");  // 清蒸鱼, cut to 清蒸 and a blank
    dbf.SetInt("price", 12);
    dbf.SetInt("pause", 1);
    dbf.AppendRecords(std::string(" 0104") + std::string("ab\0cd", 5) + "    1.25" + "F", 1);
    EXPECT_EQ(dbf.GetString("food_namc"), "ab");
    EXPECT_TRUE(dbf.Pack());
  }
  std::string dumped;
  ASSERT_TRUE(kuvtab::DumpKuvFile(dir / "food.KUV", &dumped, &error)) << error;
  EXPECT_EQ(dumped, U8(u8"food_no:C:4,food_namc:C:5,price:N:8:2,pause:L:1\n"
                       u8"0102,肉,8.50,T\n"
                       u8"0103,清蒸,12,T\n"
                       u8"0104,ab,1.25,F\n"));
  WriteTextFile(dir / "again.csv", dumped);
  ASSERT_TRUE(kuvtab::BuildKuvFile(dir / "again.csv", dir / "again.KUV", &error)) << error;
  std::string again;
  ASSERT_TRUE(kuvtab::DumpKuvFile(dir / "again.KUV", &again, &error)) << error;
  EXPECT_EQ(again, U8(u8"food_no:C:4,food_namc:C:5,price:N:8:2,pause:L:1\n"
                     u8"0102,肉,8.50,T\n"
                     u8"0103,清蒸,12.00,T\n"
                     u8"0104,ab,1.25,F\n"));
}

TEST(KuvtabWithDbf, EmptyTemplateOpens) {
  TempDir dir;
  WriteTextFile(dir / "t.csv", "bill_no:C:5,bill_sum:N:10\n");
  std::string error;
  ASSERT_TRUE(kuvtab::BuildKuvFile(dir / "t.csv", dir / "t.KUV", &error)) << error;
  CDbf dbf;
  ASSERT_EQ(dbf.Open(dir / "t.KUV"), 0);
  EXPECT_EQ(dbf.RecordCount(), 0u);
  EXPECT_EQ(dbf.LiveCount(), 0);
  EXPECT_EQ(dbf.FindField("bill_sum"), 0);
}

// A table whose header disagrees with its file: kuvtab refuses to dump it, naming the
// file, and the disk cursor reads it but writes nothing through it.
TEST(KuvtabWithDbf, DamagedHeadersAreRefusedByKuvtabAndNeverWrittenByTheCursor) {
  TempDir dir;
  // no C4, name C6, amount N4, flag L1: record length 16, header length 161.
  WriteTextFile(dir / "menu.csv", "no:C:4,name:C:6,amount:N:4,flag:L:1\n1,tea,5,T\n2,rice,7,F\n3,soup,9,T\n");
  std::string error;
  ASSERT_TRUE(kuvtab::BuildKuvFile(dir / "menu.csv", dir / "good.KUV", &error)) << error;
  const std::string good = ReadTextFile(dir / "good.KUV");
  auto put16 = [](std::string& b, size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
  };
  auto put32 = [](std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"record length too large by 1", [&](std::string& b) { put16(b, 10, 17); }},
      {"record length too large by 65000", [&](std::string& b) { put16(b, 10, 16 + 65000); }},
      {"header length off", [&](std::string& b) { put16(b, 8, 162); }},
      {"count past the end", [&](std::string& b) { put32(b, 4, 5); }},
      {"count short", [&](std::string& b) { put32(b, 4, 2); }},
  };
  const std::string tool = BinaryDir() + "/tools/kuvtab/kuvtab";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    c.damage(bytes);
    WriteTextFile(dir / "bad.KUV", bytes);
    std::remove((dir / "out.csv").c_str());
    EXPECT_EQ(RunShell(tool + " dump " + dir / "bad.KUV" + " " + dir / "out.csv 2> " + dir / "err.txt"), 1);
    EXPECT_NE(ReadTextFile(dir / "err.txt").find("bad.KUV"), std::string::npos) << ReadTextFile(dir / "err.txt");
    std::string csv;
    EXPECT_FALSE(kuvtab::DumpKuvFile(dir / "bad.KUV", &csv, &error));
    EXPECT_EQ(RunShell("test -e " + dir / "out.csv"), 1);

    CDbf d;
    ASSERT_EQ(d.Open(dir / "bad.KUV"), 0);
    EXPECT_TRUE(d.Damaged());
    d.GoTop();
    EXPECT_FALSE(d.SetString("name", "fish"));
    EXPECT_THROW(d.AppendRecords(d.BlankRecord(), 1), CFileException);
    EXPECT_EQ(ReadTextFile(dir / "bad.KUV"), bytes);
  }
}

// ---- other dBASE readers: python3-dbf and python3-dbfread ----

// make: a table of three records (the second deleted) written by python3-dbf;
// dbfread / dbf: the first field of every live record as that library reads it.
const char kReaders[] = R"(import os, shutil, sys, tempfile, warnings
warnings.simplefilter('ignore')
cmd, path = sys.argv[1], sys.argv[2]
if cmd == 'make':
    import dbf
    t = dbf.Table(path + '.dbf', 'no C(4); name C(6); amount N(4,0); flag L', dbf_type='db3')
    t.open(dbf.READ_WRITE)
    for i, n in ((1, 'tea'), (2, 'rice'), (3, 'soup')):
        t.append((str(i), n, i, True))
    dbf.delete(t[1])
    t.close()
    os.rename(path + '.dbf', path)
elif cmd == 'dbfread':
    import dbfread
    for r in dbfread.DBF(path, raw=True):
        print(list(r.values())[0].decode('latin-1').strip())
elif cmd == 'dbf':
    import dbf
    with tempfile.TemporaryDirectory() as d:
        copy = os.path.join(d, 't.dbf')
        shutil.copy(path, copy)
        t = dbf.Table(copy)
        t.open(dbf.READ_ONLY)
        for r in t:
            if not dbf.is_deleted(r):
                print(r[0].strip())
        t.close()
)";

// Runs the readers' script with the Debian python3 (the packages of scripts/packages.txt).
// The lines it printed; *ok false (and the error text added) when it failed.
std::vector<std::string> Python(const std::string& command, const std::string& path, bool* ok) {
  TempDir dir;
  WriteTextFile(dir / "readers.py", kReaders);
  const int rc = RunShell("/usr/bin/python3 " + dir / "readers.py" + " " + command + " " + path + " > " + dir / "out" +
                       " 2> " + dir / "err");
  *ok = rc == 0;
  if (!*ok) ADD_FAILURE() << "python3 " << command << ": " << ReadTextFile(dir / "err");
  std::vector<std::string> lines;
  std::istringstream in(ReadTextFile(dir / "out"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first field of every live record as the disk cursor reads it.
std::vector<std::string> EngineReads(const std::string& path) {
  std::vector<std::string> out;
  CDbf d;
  if (d.Open(path) != 0) return {"<does not open>"};
  for (d.GoTop(); d.RecordCount() > 0 && !d.IsEof(); d.Skip(1)) out.push_back(d.GetString(d.FieldName(1)));
  return out;
}

// The same as the image cursor reads it from the file's bytes (it stands on deleted
// records too, so they are passed over here).
std::vector<std::string> ImageReads(const std::string& path) {
  CDbf d;
  if (d.Open(path) != 0) return {"<does not open>"};
  const std::string first = d.FieldName(1);
  std::vector<std::string> out;
  CMemFile image(ReadTextFile(path));
  CMemDbf t;
  t.Attach(&image);
  for (t.GoTop(); t.GetCount() > 0 && !t.IsEof(); t.Skip(1))
    if (t.ReadRecords(1).substr(0, 1) != "*") out.push_back(t.GetString(first));
  return out;
}

TEST(DbfReaders, TablesWrittenByPythonDbfOpenAndWrite) {
  TempDir dir;
  const std::string path = dir / "py.KUV";
  bool ok = false;
  Python("make", path, &ok);
  ASSERT_TRUE(ok);
  {
    CDbf d;
    ASSERT_EQ(d.Open(path), 0);
    EXPECT_FALSE(d.Damaged());
    EXPECT_EQ(d.LiveCount(), 2);
    d.GoTop();
    EXPECT_EQ(d.GetString("name"), "tea");
    EXPECT_TRUE(d.SetString("no", "1a"));
    std::string rec = d.BlankRecord();
    ASSERT_TRUE(d.FillString(&rec, "no", "4"));
    ASSERT_TRUE(d.FillString(&rec, "name", "fish"));
    ASSERT_TRUE(d.FillInt(&rec, "amount", 4));
    ASSERT_TRUE(d.FillString(&rec, "flag", "T"));
    d.AppendRecords(rec, 1);
    d.AppendBlank();
    ASSERT_TRUE(d.SetString("no", "5"));
    d.Go(3);
    EXPECT_TRUE(d.Delete());
  }
  const std::vector<std::string> want = {"1a", "4", "5"};
  EXPECT_EQ(EngineReads(path), want);
  EXPECT_EQ(Python("dbfread", path, &ok), want);
  EXPECT_EQ(Python("dbf", path, &ok), want);
}

// A station killed at each write of a zap or an append leaves a table that both cursors
// and dbfread (which reads up to the end marker, not by the count) read alike: the records
// before or after, never the emptied records back nor an appended one half seen. Once on
// a small table and once on the room bill file's template.
TEST(DbfReaders, KilledZapsAndAppendsLeaveWhatEveryReaderReadsAlike) {
  TempDir dir;
  WriteTextFile(dir / "menu.csv", "no:C:4,name:C:6,amount:N:4,flag:L:1\n1,tea,5,T\n*,2,rice,7,F\n3,soup,9,T\n");
  const std::string table = dir / "t.KUV";
  struct Template {
    const char* what;
    std::string csv;
  } templates[] = {{"a small table", dir / "menu.csv"}, {"the room bill file", SourceDir() + "/data/day/bill_tmp.csv"}};
  // A fresh table from the template with records 1 to 3 (2 deleted) in it.
  auto fresh = [&](const Template& t) {
    std::string error;
    if (!kuvtab::BuildKuvFile(t.csv, table, &error)) return error;
    CDbf d;
    if (d.Open(table) != 0) return std::string("does not open");
    if (d.RecordCount() > 0) return std::string();
    std::string run;
    for (const char* no : {"1", "2", "3"}) {
      std::string rec = d.BlankRecord();
      d.FillString(&rec, d.FieldName(1), no);
      run += rec;
    }
    d.AppendRecords(run, 3);
    d.Go(2);
    d.Delete();
    return std::string();
  };
  struct Action {
    const char* what;
    std::function<void(CDbf&)> run;
    std::vector<std::string> after;
  } actions[] = {
      {"zap", [](CDbf& d) { d.Zap(); }, {}},
      {"append of one record",
       [](CDbf& d) {
         std::string rec = d.BlankRecord();
         d.FillString(&rec, d.FieldName(1), "4");
         d.AppendRecords(rec, 1);
       },
       {"1", "3", "4"}},
      {"append of two records",
       [](CDbf& d) {
         std::string a = d.BlankRecord(), b = d.BlankRecord();
         d.FillString(&a, d.FieldName(1), "4");
         d.FillString(&b, d.FieldName(1), "5");
         d.AppendRecords(a + b, 2);
       },
       {"1", "3", "4", "5"}},
      {"blank append", [](CDbf& d) { d.AppendBlank(); }, {"1", "3", ""}},
  };
  const std::vector<std::string> before = {"1", "3"};
  for (const Template& t : templates) {
    for (const Action& a : actions) {
      SCOPED_TRACE(std::string(t.what) + ", " + a.what);
      auto body = [&] {
        CDbf d;
        if (d.Open(table) != 0) return 1;
        a.run(d);
        return 0;
      };
      ASSERT_EQ(fresh(t), "");
      const uint64_t total = CountWrites(body);
      ASSERT_GE(total, 2u);
      for (uint64_t at = 1; at <= total + 1; ++at) {
        ASSERT_EQ(fresh(t), "");
        const StationEnd end = RunKilledAt(at, body);
        ASSERT_EQ(end.killed, at <= total) << at;
        const std::vector<std::string> engine = EngineReads(table);
        EXPECT_TRUE(engine == before || engine == a.after) << "killed before write " << at;
        bool ok = false;
        EXPECT_EQ(Python("dbfread", table, &ok), engine) << "killed before write " << at;
        EXPECT_EQ(ImageReads(table), engine) << "killed before write " << at;
        if (!ok) return;
        CDbf d;
        ASSERT_EQ(d.Open(table), 0);
        EXPECT_FALSE(d.Damaged()) << "killed before write " << at;
      }
    }
  }
}

}  // namespace
