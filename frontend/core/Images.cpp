/*
 * Defines the program-wide set of table images and three lists over it. TableCatalogue pairs each
 * loadable image with its file, its folder variable and whether it needs the oldsys flag, and
 * LoadAllTables walks it in order. One file can feed several images: bill_tmp.KUV fills both
 * bill_tmp and cur_bill. AllTableImages adds the eight images loaded elsewhere, so it yields each
 * image once. BackupAreas groups the same files by folder for the backup, each file once. Folders
 * are SharedText pointers read at use, so a shop change that resets the paths needs no rebuild of
 * these lists.
 */
#include "frontend/core/Images.h"

#include "common/core/Globals.h"

// The single instance every module reaches through the extern in Images.h. The catalogue and
// AllTableImages name its members by pointer, so pointers taken from them stay valid for the whole
// run.
TableImages images;

// Built once on the first call as a function-local static, which C++ initialises thread-safely,
// and returned by reference. Entries hold pointers to members rather than to images, so the table
// itself is never copied or rebuilt.
const std::array<CatalogueEntry, kCatalogueSize>& TableCatalogue() {
  using T = TableImages;
  // std::array fixes the entry count at kCatalogueSize. Two images may read one file, as
  // printinf.KUV feeds ticket_buffer and bill_buffer. foodname.KUV is the only entry marked
  // oldsys-only.
  static const std::array<CatalogueEntry, kCatalogueSize> kCatalogue = {{
      {"数据库更新文件", "renewal.KUV", &run_path, &T::renewal, false},
      {"数据库更新文件", "renewal.KUV", &run_path, &T::renewal_seen, false},
      {"实时房台状态", "readroom.KUV", &run_path, &T::readroom, false},
      {"工作站实时工作状态库", "workroom.KUV", &run_path, &T::workroom, false},
      {"单号决策库", "accounts.KUV", &run_path, &T::accounts, false},
      {"锁台信息库", "lockroom.KUV", &run_path, &T::lockroom, false},
      {"功能库", "showroom.KUV", &work_path, &T::showroom, false},
      {"功能库", "showfood.KUV", &work_path, &T::showfood, false},
      {"功能库", "showuser.KUV", &work_path, &T::showuser, false},
      {"功能库", "showmsg.KUV", &work_path, &T::showmsg, false},
      {"房间库", "room.KUV", &work_path, &T::room, false},
      {"房间类型参数库", "roomstyl.KUV", &work_path, &T::roomstyl, false},
      {"房间服务费拓展参数库", "roomserv.KUV", &work_path, &T::roomserv, false},
      {"房间类型参数库", "floor.KUV", &work_path, &T::floor, false},
      {"员工库", "staff.KUV", &work_path, &T::staff, false},
      {"管理员工库", "manager.KUV", &work_path, &T::manager, false},
      {"前台员工级别库", "workgrp.KUV", &work_path, &T::workgrp, false},
      {"前台员工库", "worker.KUV", &work_path, &T::worker, false},
      {"报表员工库", "reporter.KUV", &work_path, &T::reporter, false},
      {"会员类型参数库", "leagrp.KUV", &work_path, &T::leagrp, false},
      {"会员库", "leaguer.KUV", &work_path, &T::leaguer, false},
      {"会员详细资料库", "leagdat.KUV", &work_path, &T::leagdat, false},
      {"会员积分资料库", "integral.KUV", &work_path, &T::integral, false},
      {"打印机类型信息库", "printer.KUV", &work_path, &T::printer, false},
      {"打印机档口信息库", "printgrp.KUV", &work_path, &T::printgrp, false},
      {"打印机安排信息库", "printsvr.KUV", &work_path, &T::printsvr, false},
      {"出品单信息模板库", "printinf.KUV", &work_path, &T::ticket_buffer, false},
      {"帐单信息模板库", "printinf.KUV", &work_path, &T::bill_buffer, false},
      {"付款方式参数库", "payment.KUV", &work_path, &T::payment, false},
      {"时段信息参数库", "worktime.KUV", &work_path, &T::worktime, false},
      {"天气参数库", "weather.KUV", &work_path, &T::weather, false},
      {"理由原因参数库", "reason.KUV", &work_path, &T::reason, false},
      {"折扣类型参数库", "agiotype.KUV", &work_path, &T::agiotype, false},
      {"食品名称库", "foodname.KUV", &food_path, &T::foodname, true},
      {"食品部门库", "fooddept.KUV", &food_path, &T::fooddept, false},
      {"食品大类库", "foodkind.KUV", &food_path, &T::foodkind, false},
      {"食品库", "food.KUV", &food_path, &T::food, false},
      {"价格信息库", "foodterm.KUV", &food_path, &T::foodterm, false},
      {"食品口味库", "foodfeel.KUV", &food_path, &T::foodfeel, false},
      {"食品组别库", "foodgrp.KUV", &food_path, &T::foodgrp, false},
      {"食品显示库", "fooddisp.KUV", &food_path, &T::fooddisp, false},
      {"食品套餐库", "foodform.KUV", &food_path, &T::foodform, false},
      {"分时打印库", "foodtime.KUV", &food_path, &T::foodtime, false},
      {"食品扣炖库", "foodnum.KUV", &food_path, &T::foodnum, false},
      {"开台赠送食品库", "foodopen.KUV", &food_path, &T::foodopen, false},
      {"要求类型参数库", "need.KUV", &food_path, &T::need, false},
      {"要求口味参数库", "needfeel.KUV", &food_path, &T::needfeel, false},
      {"计量单位信息库", "units.KUV", &food_path, &T::units, false},
      {"大类折扣信息库", "foodagio.KUV", &food_path, &T::foodagio, false},
      {"帐单信息库1", "bill_log.KUV", &day_path, &T::bill_log, false},
      {"帐单信息库2", "bill_tmp.KUV", &day_path, &T::bill_tmp, false},
      {"帐单信息库1", "bill_tmp.KUV", &day_path, &T::cur_bill, false},
      {"食品信息库1", "food_log.KUV", &day_path, &T::food_log, false},
      {"食品信息库2", "food_tmp.KUV", &day_path, &T::food_tmp, false},
      {"食品信息库2", "food_tmp.KUV", &day_path, &T::cur_food, false},
      {"口味信息库1", "feel_log.KUV", &day_path, &T::feel_log, false},
      {"口味信息库2", "feel_tmp.KUV", &day_path, &T::feel_tmp, false},
      {"口味信息库2", "feel_tmp.KUV", &day_path, &T::cur_feel, false},
      {"付款信息库1", "pay_log.KUV", &day_path, &T::pay_log, false},
      {"付款信息库2", "pay_tmp.KUV", &day_path, &T::pay_tmp, false},
      {"付款信息库2", "pay_tmp.KUV", &day_path, &T::cur_pay, false},
      {"日志信息库1", "work_log.KUV", &day_path, &T::work_log, false},
      {"日志信息库1", "work_tmp.KUV", &day_path, &T::work_tmp, false},
      {"日志信息库1", "work_tmp.KUV", &day_path, &T::cur_work, false},
      {"锁台文件", "room_tmp.KUV", &day_path, &T::room_tmp, false},
  }};
  return kCatalogue;
}

// Returns a fresh vector on each call: the catalogue's images in load order, then the eight
// shop-setting, caller-ID and booking images the catalogue leaves out, 73 pointers in all.
std::vector<TableImage*> AllTableImages() {
  std::vector<TableImage*> all;
  // images.*e.image applies the member pointer to the global, which gives the address of that
  // member image.
  for (const CatalogueEntry& e : TableCatalogue()) all.push_back(&(images.*e.image));
  for (TableImage* extra : {&images.station, &images.param, &images.shop, &images.source,
                            &images.system, &images.workshop, &images.telphone, &images.bookroom})
    all.push_back(extra);
  return all;
}

// Static and built once. BackupTables walks it in this order and skips an area whose keyword is
// missing from its keyword string. Each file appears once here even where the catalogue loads it
// into several images, so printinf.KUV and each day file are copied only once.
const std::vector<BackupArea>& BackupAreas() {
  // foodagio.KUV is backed up too, so the loader's fallback can rescue it like the rest.
  static const std::vector<BackupArea> kAreas = {
      {"runpath", &run_path,
       {"renewal.KUV", "readroom.KUV", "workroom.KUV", "accounts.KUV", "lockroom.KUV"}},
      {"workpath", &work_path,
       {"showroom.KUV", "showfood.KUV", "showuser.KUV", "showmsg.KUV", "room.KUV",
        "roomstyl.KUV", "roomserv.KUV", "floor.KUV", "staff.KUV", "manager.KUV",
        "workgrp.KUV", "worker.KUV", "reporter.KUV", "leagrp.KUV", "leaguer.KUV",
        "leagdat.KUV", "integral.KUV", "printer.KUV", "printgrp.KUV", "printsvr.KUV",
        "printinf.KUV", "payment.KUV", "worktime.KUV", "weather.KUV", "reason.KUV",
        "agiotype.KUV"}},
      {"foodpath", &food_path,
       {"foodname.KUV", "fooddept.KUV", "foodkind.KUV", "food.KUV", "foodterm.KUV",
        "foodfeel.KUV", "foodgrp.KUV", "fooddisp.KUV", "foodform.KUV", "foodtime.KUV",
        "foodnum.KUV", "foodopen.KUV", "need.KUV", "needfeel.KUV", "units.KUV",
        "foodagio.KUV"}},
      {"daypath", &day_path,
       {"bill_log.KUV", "bill_tmp.KUV", "food_log.KUV", "food_tmp.KUV", "feel_log.KUV",
        "feel_tmp.KUV", "pay_log.KUV", "pay_tmp.KUV", "work_log.KUV", "work_tmp.KUV",
        "room_tmp.KUV"}},
  };
  return kAreas;
}
