// Folders from workshop.KUV, the file test and the feature flags.
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

// The global flag set. ReadFeatureFlags stores into it member by member and callers load each flag
// atomically, so a watcher re-read can run while other threads test flags.
FeatureFlags feature;

// Copies the folder fields of the workshop image's current record into the path globals.
// ReadFeatureFlags looks in bat_path, so flags read before this runs are looked up in the earlier
// bat_path.
void CProc::SetPaths() {
  CMemDbf cursor;
  cursor.Attach(&images.workshop);
  shop_no = cursor.GetString("shop_no", false);
  food_path = cursor.GetString("food_path", true);
  run_path = cursor.GetString("run_path", true);
  day_path = cursor.GetString("day_path", true);
  prn_path = cursor.GetString("prn_path", true);
  tmp_path = cursor.GetString("tmp_path", true);
  his_path = cursor.GetString("his_path", true);
  hzk_path = cursor.GetString("hzk_path", true);
  help_path = cursor.GetString("help_path", true);
  bat_path = cursor.GetString("bat_path", true);
  cursor.Detach();
}

// A path counts as present only when its attributes equal attrArchive exactly. A directory, or a
// file with any further attribute bit, therefore reads as 0.
int CProc::FileExists(const std::string& path) {
  return GetFileAttributes(path) == static_cast<long>(attrArchive) ? 1 : 0;
}

// A full read: every flag, debug, the mode and the copy count.
void CProc::LoadFeatureFlags() { ReadFeatureFlags(false); }

namespace {

// One flag's marker file. name.bat present sets the flag to 1, or to 0 when inverted is set.
struct FlagFile {
  const char* name;
  std::atomic<int> FeatureFlags::*flag;
  bool inverted;  // 1 while the file is absent
  bool reread;    // re-read by the watcher while check.bat exists
};

// The single flags in the order they are tested (debug and vuzariv have their own folders).
const FlagFile kFlags[] = {
    {"oldsys", &FeatureFlags::oldsys, false, false},
    {"printone", &FeatureFlags::printone, true, true},
    {"printsum", &FeatureFlags::printsum, true, true},
    {"prindept", &FeatureFlags::prindept, false, true},
    {"loginone", &FeatureFlags::loginone, false, true},
    {"prnedcut", &FeatureFlags::prnedcut, false, false},
    {"kindfood", &FeatureFlags::kindfood, false, true},
    {"oldtruec", &FeatureFlags::oldtruec, false, true},
    {"agiouser", &FeatureFlags::agiouser, false, true},
    {"agioname", &FeatureFlags::agioname, false, true},
    {"nobillno", &FeatureFlags::nobillno, false, true},
    {"cookroom", &FeatureFlags::cookroom, false, true},
    {"fourname", &FeatureFlags::fourname, false, true},
    {"demo", &FeatureFlags::demo, false, true},
    {"noavoid", &FeatureFlags::noavoid, false, true},
    {"cutfloor", &FeatureFlags::cutfloor, false, true},
    {"faster", &FeatureFlags::faster, false, true},
    {"press5", &FeatureFlags::press5, false, true},
    {"press9", &FeatureFlags::press9, false, true},
    {"invoice", &FeatureFlags::invoice, false, true},
    {"lptbill", &FeatureFlags::lptbill, false, true},
    {"printime", &FeatureFlags::printime, false, true},
    {"addspace", &FeatureFlags::addspace, false, true},
    {"fooditem", &FeatureFlags::fooditem, false, true},
    {"jcy", &FeatureFlags::jcy, false, false},
    {"oldneed", &FeatureFlags::oldneed, false, false},
    {"print", &FeatureFlags::print, false, false},
    {"sqn", &FeatureFlags::sqn, false, false},
    {"single", &FeatureFlags::single, false, false},
    {"vuzariv", &FeatureFlags::vuzariv, false, false},
    {"trunprt", &FeatureFlags::trunprt, false, false},
    {"zjfood", &FeatureFlags::zjfood, false, false},
    {"account", &FeatureFlags::account, false, false},
    {"bigmoney", &FeatureFlags::bigmoney, false, false},
    {"fristjcy", &FeatureFlags::fristjcy, false, false},
    {"nofdisp", &FeatureFlags::nofdisp, false, false},
    {"loteat", &FeatureFlags::loteat, false, false},
    {"rf10", &FeatureFlags::rf10, false, false},
    {"quick", &FeatureFlags::quick, false, false},
};

// Builds folder\name.bat; folder F and name demo test F\demo.bat.
int Present(const std::string& folder, const std::string& name) {
  return CProc::FileExists(folder + "\\" + name + ".bat");
}

// An unknown program folder counts as absent instead of testing a path from the drive root.
int PresentInProgramFolder(const std::string& programDir, const std::string& name) {
  return programDir.empty() ? 0 : Present(programDir, name);
}

}  // namespace

// With rereadOnly, only the flags marked reread and the mode are tested again. oldsys, debug and
// the copy count keep their values from the last full read.
void ReadFeatureFlags(bool rereadOnly) {
  const std::string bat = bat_path.Get();
  std::string programDir = program_dir.Get();
  // the program folder ends with a backslash
  if (!programDir.empty() && programDir.back() == '\\') programDir.pop_back();

  for (const FlagFile& f : kFlags) {
    if (rereadOnly && !f.reread) continue;
    int present;
    // vuzariv is the only single flag looked up in the program folder instead of bat_path.
    if (f.flag == &FeatureFlags::vuzariv) {
      present = PresentInProgramFolder(programDir, f.name);
    } else {
      present = Present(bat, f.name);
    }
    (feature.*f.flag).store(f.inverted ? 1 - present : present);

    // Only a full read reaches this, so the watcher's re-reads leave debug as it was.
    if (!rereadOnly && f.flag == &FeatureFlags::oldsys) {
      // debug comes second: bat_path, then the program folder, then the fixed place
      int debug = Present(bat, "debug");
      if (!debug) debug = PresentInProgramFolder(programDir, "debug");
      if (!debug) debug = CProc::FileExists("c:\\KUV\\debug.bat");
      feature.debug.store(debug);
      // The storage layer keeps its own copy of the switch, as a bool.
      storage::DebugSwitch().store(debug != 0);
    }
  }

  // The lowest mode number present wins; none keeps the current one.
  for (int mode : {6, 5, 4, 3})
    if (Present(bat, "mode" + std::to_string(mode))) feature.mode_no.store(mode);

  // The copy count sets how many bill copies PrintBillBufferCopies prints. With locanum1.bat and
  // locanum3.bat both present it ends at 3. The mode works the other way: with mode5.bat and
  // mode3.bat it ends at 3.
  if (!rereadOnly) {
    // The last copy count present wins; none keeps the current one.
    for (int copies : {1, 3, 4})
      if (Present(bat, "locanum" + std::to_string(copies))) feature.copy_count.store(copies);
  }
}
