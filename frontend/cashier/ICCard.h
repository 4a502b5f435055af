#pragma once
// CICCard: the member card dialog (会员资料). It reads a member's contactless card
// through the station's card reader, shows what the card holds, checks the card against
// the member table of the system files, registers or updates the member there, and
// hands the bill view the member for the member discount.
//
//   MemberCardAnswer a = ShowMemberCardDialog(this);
//   if (!a.cancelled) { ... a.card_no, a.name ... }
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Font.h"

// The reader port that answered last (0 to 3); 255 until a reader has answered.
extern std::atomic<int> rf_port;

class CICCard : public CDialog {
 public:
  static constexpr UINT IDD = 113;
  // Controls.
  enum : UINT {
    IDC_CARD_NO = 1033, IDC_NAME = 1042, IDC_GENDER = 1048, IDC_POSITION = 1043,
    IDC_NATIVE = 1037, IDC_BIRTH_DATE = 1036, IDC_ID_NO = 1044, IDC_MOBILE = 1045,
    IDC_HOME_ADDR = 1039, IDC_NATION = 1046, IDC_WORK_ADDR = 1040, IDC_ISSUE_DATE = 1038,
    IDC_ISSUED_BY = 1041, IDC_CASHIER = 1047, IDC_OPEN_AMT = 1052, IDC_ACCOUNT_AMT = 1051,
    IDC_WRITE = 1050, IDC_DISCOUNT = 1049, IDC_READ = 1034, IDC_EXIT = 1035,
  };

  explicit CICCard(CWnd* parent = nullptr);
  ~CICCard() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnPaint() override;
  CBrush* OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  BOOL OnCommand(UINT id) override;
  // Enter and Esc leave as 退出 does.
  void OnOK() override { OnExit(); }
  void OnCancel() override { OnExit(); }

  void OnReadCard();
  void OnWriteDatabase();
  void OnDiscount();
  void OnExit();

  // Read back after the modal run.
  bool Cancelled() const { return cancelled_; }
  // Without trailing blanks.
  std::string CardNumber() const;
  std::string MemberName() const;
  // The card of the last read and whether it may have the discount.
  std::uint32_t Serial() const { return serial_; }
  bool CardValid() const { return card_valid_; }

  // The texts of the edit boxes.
  std::string card_no, name, gender, position, native_place, birth_date, id_no, mobile,
      home_addr, nation, work_addr, issue_date, issued_by, cashier, open_amount, account_amount;

 protected:
  // The member checks and the overwrite question (a standard message box): its answer.
  virtual int ShowBox(const std::string& text, UINT type);

 private:
  // What the last complete read found on the card, one text per edit box in the order
  // of the dialog's field table (the two amounts stay empty).
  using CardTexts = std::array<std::string, 16>;
  // Reads the card's blocks; false (after telling why) when no reader or no member card.
  bool ReadBlocks(CardTexts* texts, std::uint32_t* serial);
  void ShowCardTexts(const CardTexts& texts);
  void CheckMember();
  // 0 written, else the file-error cause.
  int WriteMember(CDbf& table, const std::string& icno);
  std::string SerialText() const { return std::to_string(serial_); }
  std::string MembersPath() const;

  CProc proc_;
  CFont dialogFont_;
  CBrush blue_;
  CBrush editBrush_;
  CStatic labels_[16];
  CEdit edits_[16];
  CButton buttons_[4];
  CMemFile members_;  // the system files' member table, as this dialog last read it
  CardTexts read_;
  std::uint32_t serial_ = 0;
  bool card_valid_ = false;
  bool cancelled_ = false;
};

// What the bill view's member discount reads back from the dialog.
struct MemberCardAnswer {
  bool cancelled = true;
  std::string card_no;  // without trailing blanks
  std::string name;
};
// Runs the member card dialog modally.
MemberCardAnswer ShowMemberCardDialog(CWnd* parent);
