// The member card dialog: the card's blocks, the member table of the system files, and
// what the bill view gets back.
#include "frontend/cashier/ICCard.h"

#include <array>
#include <cstring>
#include <vector>

#include "common/core/Globals.h"
#include "common/core/Money.h"
#include "common/core/StationIdentity.h"
#include "platform/device/CardReader.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

std::atomic<int> rf_port{255};

namespace {

constexpr int kDialogUnit = 2;  // pixels per dialog unit
constexpr int kWidth = 320 * kDialogUnit;
constexpr int kHeight = 234 * kDialogUnit;
constexpr COLORREF kBlue = RGB(10, 39, 122);
constexpr COLORREF kEditColor = RGB(131, 159, 245);
constexpr COLORREF kWhite = RGB(255, 255, 255);

constexpr long kBaud = 9600;
constexpr unsigned kMemberTagType = 4;
constexpr int kRequestAll = 1;
constexpr int kKeyMode = 4;
constexpr int kAuthMode = 0;
constexpr int kBrightness = 12;
constexpr int kFirstBlock = 1;
constexpr int kLastBlock = 27;
constexpr int kSlot = 17;  // 16 data bytes and a terminating zero
constexpr int kBufferSize = 510;

enum Beep { kBeepStart = 10, kBeepFail = 50, kBeepNewCard = 5, kBeepDone = 20 };

// Blocks 3 to 7 hold no member data; the last block of each sector is its trailer.
// Each failing call adds one, whatever number the reader returns for it.
int Failed(int status) { return status != 0 ? 1 : 0; }

bool Skipped(int block) { return (block >= 3 && block <= 7) || block % 4 == 3; }

// One edit box: where it stands, where its text lies on the card and which fields of
// the member table it goes to.
struct CardField {
  UINT id;
  const char* label;
  int row;     // 0 to 8
  int column;  // 0 left, 1 right, 2 both
  std::string CICCard::*text;
  int block, block2;    // block2 continues the text (0: none)
  int offset, length;   // bytes of the first block
  const char* fields;   // blank-separated; null: not written
};

constexpr int kFields = 16;
constexpr int kCardNoField = 0;
const CardField kCardFields[kFields] = {
    {CICCard::IDC_CARD_NO, "卡号", 0, 0, &CICCard::card_no, 1, 0, 0, 16, "lea_no"},
    {CICCard::IDC_NAME, "姓名", 0, 1, &CICCard::name, 2, 0, 0, 12, "lea_namc lea_name"},
    {CICCard::IDC_GENDER, "性别", 1, 0, &CICCard::gender, 2, 0, 12, 4, "lea_male"},
    {CICCard::IDC_NATION, "民族", 1, 1, &CICCard::nation, 18, 0, 0, 16, "lea_nation"},
    {CICCard::IDC_BIRTH_DATE, "出生年月日", 2, 0, &CICCard::birth_date, 10, 0, 0, 16, "lea_date"},
    {CICCard::IDC_NATIVE, "籍贯", 2, 1, &CICCard::native_place, 9, 0, 0, 16, "lea_native"},
    {CICCard::IDC_POSITION, "职务", 3, 0, &CICCard::position, 8, 0, 0, 16, "lea_idname"},
    {CICCard::IDC_MOBILE, "手机号码", 3, 1, &CICCard::mobile, 14, 0, 0, 16, "lea_mobile"},
    {CICCard::IDC_ISSUE_DATE, "发卡日期", 4, 0, &CICCard::issue_date, 24, 0, 0, 16, "open_date"},
    {CICCard::IDC_ID_NO, "身份证号", 4, 1, &CICCard::id_no, 12, 13, 0, 16, "lea_idno"},
    {CICCard::IDC_HOME_ADDR, "家庭地址", 5, 2, &CICCard::home_addr, 16, 17, 0, 16, "lea_addr"},
    {CICCard::IDC_WORK_ADDR, "工作地址", 6, 2, &CICCard::work_addr, 20, 21, 0, 16, "lea_comp"},
    {CICCard::IDC_ISSUED_BY, "经手人", 7, 0, &CICCard::issued_by, 25, 0, 0, 16, "openworker"},
    {CICCard::IDC_CASHIER, "收银员", 7, 1, &CICCard::cashier, 26, 0, 0, 16, nullptr},
    {CICCard::IDC_OPEN_AMT, "开户金额", 8, 0, &CICCard::open_amount, 0, 0, 0, 0, nullptr},
    {CICCard::IDC_ACCOUNT_AMT, "账户金额", 8, 1, &CICCard::account_amount, 0, 0, 0, 0, nullptr},
};

const struct {
  UINT id;
  const char* caption;
  int y;
} kButtons[4] = {{CICCard::IDC_WRITE, "写入数据库", 86},
                 {CICCard::IDC_DISCOUNT, "打折", 120},
                 {CICCard::IDC_READ, "读卡", 154},
                 {CICCard::IDC_EXIT, "退出", 188}};

// Geometry in dialog units: rows from y 33 to y 188, edits at x 60 and x 173.
constexpr int kRowY[9] = {33, 52, 72, 91, 111, 130, 149, 169, 188};
constexpr int kRowHeight = 14;
constexpr int kEditX[2] = {60, 173};
constexpr int kEditRight[3] = {133, 250, 250};
constexpr int kLabelX[2] = {6, 135};
constexpr int kButtonX = 256, kButtonWidth = 56, kButtonHeight = 20;

CRect Units(int left, int top, int right, int bottom) {
  return CRect(left * kDialogUnit, top * kDialogUnit, right * kDialogUnit, bottom * kDialogUnit);
}

// The text of bytes [offset, offset + length) of a block's slot, up to its first zero.
std::string SlotText(const std::array<char, kBufferSize>& buffer, int block, int offset, int length) {
  const char* start = buffer.data() + block * kSlot + offset;
  return std::string(start, strnlen(start, static_cast<size_t>(length)));
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n' || s.back() == '\0'))
    s.pop_back();
  return s;
}

// The file-error cause of a write that did not land, from what the file layer left.
int FailedWriteCause() {
  const int code = LastErrorCode();
  if (code >= causeGeneric && code <= causeEndOfFile) return code;
  const int cause = CauseFromSysError(code);
  return cause != causeNone ? cause : causeGeneric;
}

}  // namespace

CICCard::CICCard(CWnd* parent) : CDialog(IDD, parent) {
  RegisterDialogTemplate(IDD, kWidth, kHeight, true);
  dialogFont_.Create(16, 8);
  SetFont(&dialogFont_);
  SetWindowText("会员资料");
  blue_.CreateSolidBrush(kBlue);
  editBrush_.CreateSolidBrush(kEditColor);
}

CICCard::~CICCard() = default;

BOOL CICCard::OnInitDialog() {
  for (int i = 0; i < kFields; ++i) {
    const CardField& f = kCardFields[i];
    const int top = kRowY[f.row];
    const int side = f.column == 1 ? 1 : 0;
    // Labels sit a little lower than their edits, so their text lines up with the edit's.
    CRect label = Units(kLabelX[side], top + 3, kEditX[side] - 3, top + kRowHeight);
    labels_[i].Create(f.label, WS_CHILD | WS_VISIBLE | SS_RIGHT, label, this);
    edits_[i].Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                     Units(kEditX[side], top, kEditRight[f.column], top + kRowHeight), this, f.id);
  }
  for (int i = 0; i < 4; ++i)
    buttons_[i].Create(kButtons[i].caption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                       Units(kButtonX, kButtons[i].y, kButtonX + kButtonWidth, kButtons[i].y + kButtonHeight), this,
                       kButtons[i].id);
  UpdateData(FALSE);
  return TRUE;
}

void CICCard::DoDataExchange(CDataExchange* dx) {
  for (const CardField& f : kCardFields) DDX_Text(dx, static_cast<int>(f.id), this->*f.text);
}

void CICCard::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(client, kBlue);
  // The template's caption, in place of a title bar.
  dc.SelectObject(&dialogFont_);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kWhite);
  CRect caption(0, 8 * kDialogUnit, client.right, 24 * kDialogUnit);
  dc.DrawText(GetWindowText(), &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

CBrush* CICCard::OnCtlColor(CDC* dc, CWnd*, UINT ctlColor) {
  if (ctlColor == CTLCOLOR_EDIT) {
    dc->SetBkColor(kEditColor);
    return &editBrush_;
  }
  dc->SetTextColor(kWhite);
  dc->SetBkColor(kBlue);
  return &blue_;
}

BOOL CICCard::OnCommand(UINT id) {
  switch (id) {
    case IDC_READ: OnReadCard(); return TRUE;
    case IDC_WRITE: OnWriteDatabase(); return TRUE;
    case IDC_DISCOUNT: OnDiscount(); return TRUE;
    case IDC_EXIT: OnExit(); return TRUE;
    default: return CDialog::OnCommand(id);
  }
}

int CICCard::ShowBox(const std::string& text, UINT type) { return MessageBox(text, "", type); }

std::string CICCard::MembersPath() const { return system_dir.Get() + "\\leaguer.KUV"; }

std::string CICCard::CardNumber() const { return TrimRight(card_no); }
std::string CICCard::MemberName() const { return TrimRight(name); }

// ---- reading the card ----

bool CICCard::ReadBlocks(CardTexts* texts, std::uint32_t* serialOut) {
  CardReader& reader = StationCardReader();
  int handle = reader.rf_init(rf_port.load(), kBaud);
  for (int port = 0; handle < 0 && port <= 3; ++port) {
    handle = reader.rf_init(port, kBaud);
    if (handle >= 0) rf_port = port;
  }
  if (handle < 0) {
    proc_.ShowMessage("找不到RF10读卡器");
    return false;
  }
  reader.rf_beep(handle, kBeepStart);
  const CardKey key = ConfiguredCardKey();
  std::array<char, kBufferSize> buffer{};
  int status = 1;  // the card must be selected first
  std::uint32_t last = 0;
  for (int block = kFirstBlock; block <= kLastBlock; ++block) {
    if (Skipped(block)) continue;
    if (status > 0) {
      reader.rf_halt(handle);
      unsigned tagType = 0;
      status = Failed(reader.rf_request(handle, kRequestAll, &tagType));
      if (status != 0 || tagType != kMemberTagType) {
        reader.rf_beep(handle, kBeepFail);
        reader.rf_exit(handle);
        proc_.ShowMessage(status != 0 ? "找不到会员卡!" : "不是标准的会员卡!");
        return false;
      }
      std::uint32_t serial = last;
      const int found = Failed(reader.rf_anticoll(handle, 0, &serial));
      // A serial the reader could not take is no new card: keeping the last one stops
      // a failing anticollision from restarting the read for ever.
      if (found != 0) serial = last;
      unsigned char size = 0;
      status += found + Failed(reader.rf_select(handle, serial, &size));
      reader.rf_setbright(handle, kBrightness);
      if (serial != last) {
        // Another card: every block comes from it, from the first again.
        reader.rf_beep(handle, kBeepNewCard);
        last = serial;
        buffer.fill(0);
        block = kFirstBlock - 1;
        continue;
      }
    }
    const int sector = block / 4;
    unsigned char data[16];
    int read = Failed(reader.rf_load_key(handle, kKeyMode, sector, key.data()));
    read += Failed(reader.rf_authentication(handle, kAuthMode, sector));
    read += Failed(reader.rf_read(handle, block, data));
    // A block that fails stays empty; the next block selects the card again.
    if (read == 0) std::memcpy(buffer.data() + block * kSlot, data, 16);
    status += read;
  }
  reader.rf_beep(handle, kBeepDone);
  reader.rf_exit(handle);

  CardTexts t;
  for (int i = 0; i < kFields; ++i) {
    const CardField& f = kCardFields[i];
    if (f.block == 0) continue;
    t[i] = SlotText(buffer, f.block, f.offset, f.length);
    if (f.block2) t[i] += SlotText(buffer, f.block2, 0, 16);
  }
  t[kCardNoField] = TrimRight(t[kCardNoField]);
  *texts = t;
  *serialOut = last;
  return true;
}

void CICCard::OnReadCard() {
  CardTexts texts;
  std::uint32_t serial = 0;
  // The serial changes only with the texts of the same read, so a read that stops
  // half-way never leaves one card's texts under another card's serial.
  if (!ReadBlocks(&texts, &serial)) return;
  read_ = texts;
  serial_ = serial;
  ShowCardTexts(texts);
  card_valid_ = true;
  CheckMember();
}

void CICCard::ShowCardTexts(const CardTexts& texts) {
  for (int i = 0; i < kFields; ++i)
    if (kCardFields[i].block != 0) this->*kCardFields[i].text = texts[i];
  UpdateData(FALSE);
}

void CICCard::CheckMember() {
  // The dialog keeps its own copy of this table: the catalogue's members image holds
  // the work folder's members, which other screens read.
  const int cause = CProc::LoadFileImage(&members_, MembersPath(), 1);
  if (cause != 0) {
    card_valid_ = false;
    ShowBox(CProc::GetFileErrorText(cause), MB_OK);
    return;
  }
  CMemDbf member;
  member.Attach(&members_);
  const char* refusal = nullptr;
  if (member.LocateFirst("lea_icno", '=', SerialText()) != 0)
    refusal = "没有此会员卡资料,需要写入数据库!";
  else if (member.GetInt("used_flag") != 1)
    refusal = "此卡已暂停使用!";
  else if (member.GetBool("lossed"))
    refusal = "此卡已挂失!";
  if (refusal) {
    card_valid_ = false;
    ShowBox(refusal, MB_OK);
    return;
  }
  if (member.GetBool("lea_amt")) {
    open_amount = money::Text(member.GetMoney("open_amt"));
    account_amount = money::Text(member.GetMoney("bill_amt"));
    UpdateData(FALSE);
  }
}

// ---- registering the member ----

void CICCard::OnWriteDatabase() {
  if (read_[kCardNoField].empty()) return;
  const std::string icno = SerialText();
  CDbf table;
  int cause = table.Open(MembersPath());
  if (cause == 0 && table.LocateFirst("lea_icno", '=', icno) == 0 &&
      ShowBox("此会员资料已经存在,是否需要修改!", MB_OKCANCEL) != IDOK)
    return;
  if (cause == 0) cause = WriteMember(table, icno);
  table.Close();
  if (cause != 0) {
    ShowBox(CProc::GetFileErrorText(cause), MB_OK);
    return;
  }
  CProc::LoadFileImage(&members_, MembersPath(), 0);
}

int CICCard::WriteMember(CDbf& table, const std::string& icno) {
  try {
    // Found again and written under the header lock, in the file itself: other stations
    // may have appended, deleted or packed members since the card was read, so a record
    // number from before would be another member's.
    CDbf::HeaderLockGuard lock(table);
    table.ReadCount();
    std::vector<std::pair<std::string, std::string>> values;
    if (table.LocateFirst("lea_icno", '=', icno) != 0) {
      table.AppendBlank();
      values.emplace_back("lea_icno", icno);
    }
    for (int i = 0; i < kFields; ++i) {
      if (!kCardFields[i].fields) continue;
      std::string names = kCardFields[i].fields;
      for (size_t at = 0; at < names.size();) {
        size_t blank = names.find(' ', at);
        if (blank == std::string::npos) blank = names.size();
        values.emplace_back(names.substr(at, blank - at), read_[i]);
        at = blank + 1;
      }
    }
    LastErrorCode() = 0;
    for (const auto& [field, text] : values) table.SetString(field, text);
    // Read back: a write the file layer refused must not pass for done.
    for (const auto& [field, text] : values) {
      if (table.FindField(field) != 0) continue;
      const size_t width = static_cast<size_t>(table.CurrentFieldLength());
      if (table.GetString(field, false) != fieldtext::FitText(text, width)) return FailedWriteCause();
    }
  } catch (const CFileException& e) {
    return e.m_cause != causeNone ? e.m_cause : causeGeneric;
  } catch (const CDbf::err& e) {
    return e.m_cause != causeNone ? e.m_cause : causeGeneric;
  }
  return 0;
}

// ---- leaving ----

void CICCard::OnDiscount() {
  menu_level = 2;
  menu_step = 1;
  cancelled_ = !card_valid_;
  UpdateData(TRUE);
  EndDialog(IDOK);
}

void CICCard::OnExit() {
  menu_level = 2;
  menu_step = 1;
  cancelled_ = true;
  EndDialog(IDCANCEL);
}

MemberCardAnswer ShowMemberCardDialog(CWnd* parent) {
  CICCard dlg(parent);
  dlg.DoModal();
  MemberCardAnswer answer;
  answer.cancelled = dlg.Cancelled();
  if (!answer.cancelled) {
    answer.card_no = dlg.CardNumber();
    answer.name = dlg.MemberName();
  }
  return answer;
}
