// The back office's business object: construction, the shared date and time texts,
// the folders and the table catalogue.
#include "backoffice/shell/Proc.h"

#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

using F = Folders;
using I = Images;

// The front end's business object, through which the shared date and time texts run.
::CProc& SharedCore() {
  // One front-end business object for the whole process, built on the first call; every
  // bex::CProc's date and time texts come from it, so all screens read the same clock.
  static ::CProc core;
  return core;
}

}  // namespace

const std::array<CatalogueEntry, kCatalogueSize>& TableCatalogue() {
  // Built once and returned by reference. Its order is the load order, and LoadAllTables stops at
  // the first failure, so a later entry loads only when every earlier one did. Some files appear
  // twice (renewal.kuv, printinf.kuv, the day tables' _tmp files) because each is loaded into a
  // second, separate image.
  static const std::array<CatalogueEntry, kCatalogueSize> table = {{
      {"数据库更新文件", "renewal.kuv", &F::run_path, &I::renewal, "run_path"},
      {"数据库更新文件", "renewal.kuv", &F::run_path, &I::renewal2, "run_path"},
      {"实时房台状态", "readroom.kuv", &F::run_path, &I::readroom, "run_path"},
      {"工作站实时工作状态库", "workroom.kuv", &F::run_path, &I::workroom, "run_path"},
      {"单号决策库", "accounts.kuv", &F::run_path, &I::accounts, "run_path"},
      {"锁台信息库", "lockroom.kuv", &F::run_path, &I::lockroom, "run_path"},
      {"功能库", "showroom.kuv", &F::work, &I::showroom, "work_path"},
      {"功能库", "showfood.kuv", &F::work, &I::showfood, "work_path"},
      {"功能库", "showuser.kuv", &F::work, &I::showuser, "work_path"},
      {"功能库", "showmsg.kuv", &F::work, &I::showmsg, "work_path"},
      {"功能库", "showbex.kuv", &F::work, &I::showbex, "work_path"},
      {"房间库", "room.kuv", &F::work, &I::room, "work_path"},
      {"房间类型参数库", "roomstyl.kuv", &F::work, &I::roomstyl, "work_path"},
      {"房间服务费拓展参数库", "roomserv.kuv", &F::work, &I::roomserv, "work_path"},
      {"房间类型参数库", "floor.kuv", &F::work, &I::floor, "work_path"},
      {"管理员工库", "manager.kuv", &F::work, &I::manager, "work_path"},
      {"前台员工库", "worker.kuv", &F::work, &I::worker, "work_path"},
      {"会员类型参数库", "leagrp.kuv", &F::work, &I::leagrp, "work_path"},
      {"会员库", "leaguer.kuv", &F::work, &I::leaguer, "work_path"},
      {"会员详细资料库", "leagdat.kuv", &F::work, &I::leagdat, "work_path"},
      {"会员积分资料库", "integral.kuv", &F::work, &I::integral, "work_path"},
      {"打印机类型信息库", "printer.kuv", &F::work, &I::printer, "work_path"},
      {"打印机档口信息库", "printgrp.kuv", &F::work, &I::printgrp, "work_path"},
      {"打印机安排信息库", "printsvr.kuv", &F::work, &I::printsvr, "work_path"},
      {"出品单信息模板库", "printinf.kuv", &F::work, &I::printinf, "work_path"},
      {"帐单信息模板库", "printinf.kuv", &F::work, &I::bill_buffer, "work_path"},
      {"付款方式参数库", "payment.kuv", &F::work, &I::payment, "work_path"},
      {"时段信息参数库", "worktime.kuv", &F::work, &I::worktime, "work_path"},
      {"天气参数库", "weather.kuv", &F::work, &I::weather, "work_path"},
      {"理由原因参数库", "reason.kuv", &F::work, &I::reason, "work_path"},
      {"折扣类型参数库", "agiotype.kuv", &F::work, &I::agiotype, "work_path"},
      {"食品部门库", "fooddept.kuv", &F::food_path, &I::fooddept, "food_path"},
      {"食品大类库", "foodkind.kuv", &F::food_path, &I::foodkind, "food_path"},
      {"食品库", "food.kuv", &F::food_path, &I::food, "food_path"},
      {"价格信息库", "foodterm.kuv", &F::food_path, &I::foodterm, "food_path"},
      {"食品口味库", "foodfeel.kuv", &F::food_path, &I::foodfeel, "food_path"},
      {"食品组别库", "foodgrp.kuv", &F::food_path, &I::foodgrp, "food_path"},
      {"食品显示库", "fooddisp.kuv", &F::food_path, &I::fooddisp, "food_path"},
      {"食品套餐库", "foodform.kuv", &F::food_path, &I::foodform, "food_path"},
      {"分时打印库", "foodtime.kuv", &F::food_path, &I::foodtime, "food_path"},
      {"食品扣炖库", "foodnum.kuv", &F::food_path, &I::foodnum, "food_path"},
      {"开台赠送食品库", "foodopen.kuv", &F::food_path, &I::foodopen, "food_path"},
      {"要求类型参数库", "need.kuv", &F::food_path, &I::need, "food_path"},
      {"要求口味参数库", "needfeel.kuv", &F::food_path, &I::needfeel, "food_path"},
      {"计量单位信息库", "units.kuv", &F::food_path, &I::units, "food_path"},
      {"大类折扣信息库", "foodagio.kuv", &F::food_path, &I::foodagio, "food_path"},
      {"全部口味库", "feel.kuv", &F::food_path, &I::feel, "food_path"},
      {"帐单信息库1", "bill_log.kuv", &F::day_path, &I::bill_log, "day_path"},
      {"帐单信息库2", "bill_tmp.kuv", &F::day_path, &I::bill_tmp, "day_path"},
      {"帐单信息库1", "bill_tmp.kuv", &F::day_path, &I::bill_tmp2, "day_path"},
      {"食品信息库1", "food_log.kuv", &F::day_path, &I::food_log, "day_path"},
      {"食品信息库2", "food_tmp.kuv", &F::day_path, &I::food_tmp, "day_path"},
      {"食品信息库2", "food_tmp.kuv", &F::day_path, &I::food_tmp2, "day_path"},
      {"口味信息库1", "feel_log.kuv", &F::day_path, &I::feel_log, "day_path"},
      {"口味信息库2", "feel_tmp.kuv", &F::day_path, &I::feel_tmp, "day_path"},
      {"口味信息库2", "feel_tmp.kuv", &F::day_path, &I::feel_tmp2, "day_path"},
      {"付款信息库1", "pay_log.kuv", &F::day_path, &I::pay_log, "day_path"},
      {"付款信息库2", "pay_tmp.kuv", &F::day_path, &I::pay_tmp, "day_path"},
      {"付款信息库2", "pay_tmp.kuv", &F::day_path, &I::pay_tmp2, "day_path"},
      {"日志信息库1", "work_log.kuv", &F::day_path, &I::work_log, "day_path"},
      {"日志信息库1", "work_tmp.kuv", &F::day_path, &I::work_tmp, "day_path"},
      {"日志信息库1", "work_tmp.kuv", &F::day_path, &I::work_tmp2, "day_path"},
      {"锁台文件", "room_tmp.kuv", &F::day_path, &I::room_tmp, "day_path"},
      {"清机信息库", "finish.kuv", &F::day_path, &I::finish, "day_path"},
  }};
  return table;
}

CProc::CProc() = default;
CProc::~CProc() = default;

std::string CProc::GetDateString() {
  // The shared object sets its own now during the query, so it is copied only after the text is
  // fetched; copying first would keep the moment of the previous query.
  std::string text = SharedCore().GetDateString();
  now = SharedCore().now;
  return text;
}

std::string CProc::GetTimeString() {
  // Same order as GetDateString: query first, then take the shared now.
  std::string text = SharedCore().GetTimeString();
  now = SharedCore().now;
  return text;
}

void CProc::SetPaths() {
  State& s = state();
  // A cursor of its own over the workshop image, detached at the end, so no other cursor of this
  // object is moved by reading the paths.
  CMemDbf workshop;
  workshop.Attach(&s.images.workshop);
  // The paths are read from record 1 only; other records of workshop.kuv are never looked at.
  workshop.GoTop();
  for (auto [key, folder] : {std::pair{"food_path", &s.folders.food_path}, std::pair{"run_path", &s.folders.run_path},
                             std::pair{"day_path", &s.folders.day_path}, std::pair{"tmp_path", &s.folders.tmp_path}}) {
    *folder = workshop.GetString(key, false);
    *folder = fieldtext::Trim(*folder);
  }
  workshop.Detach();
}

void CProc::LoadAllTables() {
  FolderListingCache listings;  // the catalogue names its files in lower case
  State& s = state();
  // The shared error count is reset first, so a count left by an earlier load does not stop the
  // loop before the first entry.
  int& total = ::CProc::CatalogueError();
  total = 0;
  for (const CatalogueEntry& e : TableCatalogue()) {
    if (total != 0) break;  // the first failure leaves the later images empty
    // The entry's folder member is selected from this process's folders, for example run_path for
    // renewal.kuv and day_path for finish.kuv.
    const std::string& folder = s.folders.*e.folder;
    int result = 0;
    if (folder.empty()) {
      // An empty key would send the load to the drive's root and the current folder.
      ShowMessageBox(std::string(e.description) + "\n" + s.folders.work + "\\workshop.kuv: " + e.folder_key +
                         "\n" + ::CProc::GetFileErrorText(causeBadPath),
                     "bex");
      // Counts as a failure of 1, which makes the next pass of the loop break.
      result = 1;
    } else {
      result = ::CProc::LoadTableImage(&(s.images.*e.image), folder, e.file, e.description, 1);
      // A damaged table is said with its name and cause, and loaded all the same: it is
      // read, but no editor writes through it.
      if (result == 0)
        if (const int cause = ImageDamage(s.images.*e.image); cause != 0)
          ShowMessageBox(std::string(e.description) + "\n" + folder + "\\" + e.file + "\n" +
                             ::CProc::GetFileErrorText(cause),
                         "bex");
      if (result == 10) {
        // A file that reads short is not loaded: its image would stand empty.
        ShowMessageBox(std::string(e.description) + "\n" + folder + "\\" + e.file + "\n" +
                           ::CProc::GetFileErrorText(10),
                       "bex");
      }
    }
    // Example: entries 1 and 2 load (0 each) and entry 3 reads short (10); total becomes 10, entry
    // 4 breaks the loop, and the last-error code is 10.
    total += result;
  }
  // The outcome stays 0 only when all 64 entries loaded, damaged ones included.
  LastErrorCode() = total;
}

int ImageDamage(TableImage& image) {
  // The image's own damage cause is returned as it is and wins over the cursor's check;
  // causeInvalidFile comes only from the cursor's judgement of header against bytes.
  if (const int cause = image.Damage(); cause != 0) return cause;
  return CMemDbf::ImageDamaged(&image) ? causeInvalidFile : 0;
}

void CProc::SayDamagedTables(const std::vector<TableImage Images::*>& images) {
  // One message per damaged image, in the order the caller lists them; each message is modal, so
  // the next appears only after the operator closes the previous one.
  for (TableImage Images::*image : images) {
    const int cause = ImageDamage(state().images.*image);
    if (cause == 0) continue;
    // The entry is found by comparing member pointers, not file names, so each of two images of
    // one file is said only when it is itself damaged; an image that has no catalogue entry is
    // passed over silently.
    for (const CatalogueEntry& e : TableCatalogue())
      if (e.image == image) {
        ShowMessage(std::string(e.file) + "\n" + ::CProc::GetFileErrorText(cause));
        // Each image has a single catalogue entry, so the search stops at the first match.
        break;
      }
  }
}

}  // namespace bex
