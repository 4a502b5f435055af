// Each member editor's write in a station killed at each of its changes to disk: every
// record of leaguer.kuv and leagrp.kuv holds its old bytes or its new, no blank member
// appears, renewal.kuv moved at most once, and a reader loading the members meanwhile
// never sees any other state.
#include <cstring>
#include <set>
#include <vector>

#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "tests/backoffice/people/MemberFixture.h"
#include "tests/support/DbfImage.h"
#include "tests/support/Process.h"

namespace members {
namespace {

// The records of a table file up to its count (or an end marker), each whole; a torn
// record comes back as "<torn>".
std::vector<std::string> RecordsOf(const std::string& bytes) {
  std::vector<std::string> out;
  if (bytes.size() < 12) return out;
  const uint32_t count = DbfImage::GetCount(bytes);
  const size_t header = static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
  const size_t len = static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
  for (size_t at = header, n = 0; n < count && at < bytes.size() && bytes[at] != 0x1A; at += len, ++n)
    out.push_back(at + len <= bytes.size() ? bytes.substr(at, len) : "<torn>");
  return out;
}

// "" when every record is record i of before or of after (the table's count one of the
// two), and no record has a blank key; else what is wrong.
std::string OldOrNew(const std::string& bytes, const std::vector<std::string>& before,
                     const std::vector<std::string>& after, size_t keyWidth) {
  const std::vector<std::string> now = RecordsOf(bytes);
  if (now.size() != before.size() && now.size() != after.size()) return "count " + std::to_string(now.size());
  for (size_t i = 0; i < now.size(); ++i) {
    const bool old = i < before.size() && now[i] == before[i];
    const bool fresh = i < after.size() && now[i] == after[i];
    if (!old && !fresh) return "record " + std::to_string(i + 1) + " neither old nor new";
    if (now[i].substr(1, keyWidth) == std::string(keyWidth, ' ')) return "a blank key";
  }
  return "";
}

struct EditorCase {
  const char* name;
  std::function<void()> answers;            // the operator's answers, queued
  std::function<void(bex::CLeaguer&)> edit;  // the editor on the current member
};

const std::string kChen = "8800000001";

TEST_F(MemberScreen, KilledAtEachWrite) {
  const EditorCase cases[] = {
      {"name 1 (both names in one record write)", [] { EntryText(Utf8(u8"张三")); },
       [](bex::CLeaguer& s) { s.EditMemberName1(kChen, ""); }},
      {"phone", [] { EntryText("020-1234"); }, [](bex::CLeaguer& s) { s.proc.EditMemberPhone(kChen, ""); }},
      {"balance", [] { Keys("88.8"), Enter(); }, [](bex::CLeaguer& s) { s.proc.EditMemberBalance(kChen, 0); }},
      {"type, published", [] { Item(1); }, [](bex::CLeaguer& s) { s.proc.EditMemberType(kChen); }},
      {"card state 2 on the type, published", [] { Item(2); },
       [](bex::CLeaguer& s) { s.proc.EditMemberCardState(kChen); }},
      {"loss", [] { Enter(); }, [](bex::CLeaguer& s) { s.ToggleCardLoss(kChen); }},
      {"gender", [] { Enter(); }, [](bex::CLeaguer& s) { s.ToggleMemberGender(kChen); }},
      {"postal code", [] { Keys("5"), Enter(); }, [](bex::CLeaguer& s) { s.EditMemberPostalCode(kChen); }},
      {"renumber", [] { Keys("8800000055"), Enter(), Enter(); },
       [](bex::CLeaguer& s) { s.proc.RenumberMember(kChen, ""); }},
      {"add", [] {}, [](bex::CLeaguer& s) { s.proc.AddMember("8800000009"); }},
  };
  for (const EditorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string members0 = inst_.Read(kMembers), types0 = inst_.Read(kTypes), renewal0 = RenewalBytes(inst_);
    auto restore = [&] {
      inst_.Write(kMembers, members0);
      inst_.Write(kTypes, types0);
      PutRenewal(inst_, renewal0);
    };
    auto body = [&] {
      inst_.UseScreen();
      c.answers();
      bex::CLeaguer screen;
      c.edit(screen);
      return 0;
    };
    const uint64_t total = CountWrites(body);
    ASSERT_GT(total, 0u);
    const std::vector<std::string> members = RecordsOf(members0), types = RecordsOf(types0);
    const std::vector<std::string> members1 = RecordsOf(inst_.Read(kMembers)), types1 = RecordsOf(inst_.Read(kTypes));
    ASSERT_NE(std::make_pair(members, types), std::make_pair(members1, types1)) << "the edit changed nothing";
    const std::vector<std::string> renewals0 = RecordsOf(renewal0), renewals1 = RecordsOf(RenewalBytes(inst_));
    for (uint64_t n : SpreadOver(total)) {
      SCOPED_TRACE(n);
      restore();
      ProcessSignal ready, stop;
      // A reader loading the members again and again until told to stop: 0 when it saw
      // nothing but the old state or the new.
      ChildProcess reader([&] {
        ready.Send();
        for (bool last = false; !last;) {
          last = stop.Wait(0);
          TableImage image;
          ::CProc::LoadFileImage(&image, kMembers, 0);
          const std::string bytes = image.Bytes();
          if (!bytes.empty() && !OldOrNew(bytes, members, members1, 10).empty()) return 1;
        }
        return 0;
      });
      ASSERT_TRUE(ready.Wait());
      const StationEnd end = RunKilledAt(n, body);
      stop.Send();
      EXPECT_EQ(reader.Wait(), 0) << "the reader saw a state neither old nor new";
      EXPECT_TRUE(end.killed);
      EXPECT_EQ(OldOrNew(inst_.Read(kMembers), members, members1, 10), "");
      EXPECT_EQ(OldOrNew(inst_.Read(kTypes), types, types1, 2), "");
      // renewal.kuv: as it was or as the whole run left it (moved at most once).
      EXPECT_EQ(OldOrNew(RenewalBytes(inst_), renewals0, renewals1, 1), "");
    }
    restore();
  }
}

}  // namespace
}  // namespace members
