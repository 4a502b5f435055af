/*
 * Defines the storage behind each shared text declared in the header. Every one starts empty
 * except system_dir. SetStartupDefaults fills in the titles, the two special codes and the
 * language texts. LanguageText maps source.KUV keys to the same objects, so a later language load
 * overwrites those defaults in place. The defaults must therefore be set before that load, or they
 * would replace the loaded texts.
 */
#include "common/core/Globals.h"

SharedText station_no;
SharedText shop_grp;
SharedText shop_no;
SharedText shop_jc;
SharedText work_path;
SharedText sys_path;
// The only shared text given a starting value, so it holds a usable folder before any
// configuration is read.
SharedText system_dir{"y:\\zovur\\shop"};
SharedText program_dir;
SharedText book_dir;
SharedText run_path;
SharedText food_path;
SharedText day_path;
SharedText tmp_path;
SharedText prn_path;
SharedText his_path;
SharedText hzk_path;
SharedText bat_path;
SharedText help_path;
SharedText billport;
SharedText area_list;
SharedText port_printer_no;

SharedText user_no;
SharedText login_pass;
SharedText user_name;
SharedText disp_name;

SharedText cur_room_no;
SharedText cur_room_name;
SharedText cur_room_namc;
SharedText cur_room_disp;
SharedText cur_style_no;
SharedText cur_style_disp;
SharedText cur_floor_no;
SharedText cur_floor_disp;
SharedText cur_style_name;
SharedText cur_style_namc;
SharedText cur_floor_name;
SharedText cur_floor_namc;
SharedText hold_path;
SharedText poll_text;

// Kept as plain constants rather than SharedText because nothing replaces them at run time.
const std::string cash_pay_no = "1001";
const std::string cash_pay_namc = "人民币";
const std::string cash_pay_name = "RMB";
const std::string poll_unit_namc = "人";
const std::string poll_unit_name = "Poll";
SharedText noticket_no;
SharedText billprn_no;

SharedText title_order;
SharedText title_transfer;
SharedText title_total;
SharedText title_cancel;
SharedText title_cancel_total;

SharedText grpstr;
SharedText ltdstr;
SharedText clostr;
SharedText viewtitle;
SharedText cashtitle;
SharedText pagedown;
SharedText pageup;
SharedText foodnumstr;
SharedText foodnostr;
SharedText foodnamestr;
SharedText openfileerrstr;
SharedText fileisunlockerrstr;
SharedText invoice;

SharedText date_text;
SharedText time_text;
SharedText week_text;
SharedText status_text;
SharedText capture_text;

// secondLanguage changes only ltdstr, which becomes empty, and clostr. Every other default is the
// same in both languages.
void SetStartupDefaults(bool secondLanguage) {
  title_order = "   出品单";
  title_transfer = "   转台单";
  title_total = "   总  单";
  title_cancel = "   取消单";
  title_cancel_total = "  取消总单";
  noticket_no = "XX";
  billprn_no = "LL";

  grpstr = "岚泽川餐饮管理软件";
  ltdstr = secondLanguage ? "" : "岚泽川软件 技术支持";
  clostr = secondLanguage ? "Bye Bye." : "谢谢使用";
  viewtitle = "";
  cashtitle = "";
  // Both paging captions start empty and stay that way unless a language load or a caller sets
  // them.
  pagedown = "";
  pageup = "";
  foodnumstr = "扣炖食品已沽清!";
  foodnostr = "食品编号:";
  foodnamestr = "食品名称:";
  openfileerrstr = "打开文件失败!";
  fileisunlockerrstr = "文件没有锁定!";
  invoice = "发票:";
}

SharedText* LanguageText(const std::string& key) {
  // Only the thirteen language texts can be reached by key. The titles, codes and folders cannot,
  // so a language file cannot replace them. Keys must match exactly, with case counted.
  static const struct {
    const char* key;
    SharedText* text;
  } kTexts[] = {
      {"grpstr", &grpstr},         {"ltdstr", &ltdstr},
      {"clostr", &clostr},         {"viewtitle", &viewtitle},
      {"cashtitle", &cashtitle},   {"pagedown", &pagedown},
      {"pageup", &pageup},         {"foodnumstr", &foodnumstr},
      {"foodnostr", &foodnostr},   {"foodnamestr", &foodnamestr},
      {"openfileerrstr", &openfileerrstr},
      {"fileisunlockerrstr", &fileisunlockerrstr},
      {"invoice", &invoice},
  };
  // A linear scan over the thirteen entries. An unknown key gives nullptr, which callers must
  // check before writing.
  for (const auto& t : kTexts)
    if (key == t.key) return t.text;
  return nullptr;
}
