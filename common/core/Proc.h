#pragma once
// CProc: the front end's business object. Every screen and background thread holds one
// for its whole life and calls its operations; it owns work cursors (ten disk, nineteen
// image) and a few values of the current bill. Everything screens share lives in the
// program-wide state (Globals.h, FeatureFlags.h, Images.h).
//
// The class is one type spread over several source files, one per group of operations.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "storage/Dbf.h"
#include "storage/MemDbf.h"

class CBitmap;
class CDC;
class CFile;
class TableImage;
namespace report {
struct Settings;
struct Tallies;
}

class CProc {
 public:
  // Raised and caught inside the file loaders only.
  struct err {};

  // Roles of the disk work slots.
  enum DiskSlot {
    kRoomBill = 0, kRoomFood = 1, kRoomFeel = 2, kRoomPay = 3, kRoomWork = 4,
    kBillLog = 5, kFoodLog = 6, kFeelLog = 7, kPayLog = 8, kWorkLog = 9,
  };
  // Roles of the image work slots (slots 4, 14, 15 and 17 have none).
  enum ImageSlot {
    kCurBill = 0, kCurFood = 1, kCurPay = 2, kCurFeel = 3,
    kPrintGroups = 5, kTicketBuffer = 6, kDayLog = 7,
    kFood = 8, kFoodName = 9, kFoodDept = 10, kFoodKind = 11, kFoodGroup = 12,
    kReadRoom = 13, kFloor = 16, kUnits = 18,
  };
  static constexpr int kDiskSlots = 10;
  static constexpr int kImageSlots = 19;

  CProc();
  virtual ~CProc();
  CProc(const CProc&) = delete;
  CProc& operator=(const CProc&) = delete;

  // ---- Dates and times (ProcTime.cpp) ----
  // "YYYY.MM.DD" of now; also stored in date_text.
  std::string GetDateString();
  // "HH:MM:SS" of now; also stored in time_text.
  std::string GetTimeString();
  // Both of one moment, so a stamp never joins one day's date to the next day's time.
  void GetDateAndTime(std::string* date, std::string* time);
  // The weekday's name "星期日".."星期六"; the weekday (1 = Sunday) is kept in weekday.
  std::string GetWeekdayString();
  // date (YYYY.MM.DD) moved by days: 1 or more days ahead; -1 to the first of the next
  // month; 0 or below -1 to the same day a calendar year later. "" for a text that is
  // not a valid date or a result beyond year 9999.
  static std::string DateAdd(const std::string& date, int days);

  // ---- Folders and feature flags (ProcPaths.cpp) ----
  // shop_no and the folder values from record 1 of the workshop.KUV image.
  void SetPaths();
  // 1 when the path's attributes are exactly "archive", else 0.
  static int FileExists(const std::string& path);
  void LoadFeatureFlags();

  // ---- Table catalogue (ProcCatalogue.cpp) ----
  // Loads the 65 catalogue images; the outcome is left in this thread's last-error code
  // (0: all loaded).
  void LoadAllTables();
  // One catalogue load with the fallback to folder + ".bak"; 0 loaded (or skipped after
  // an earlier failure of the catalogue), 1 not found anywhere (after the message) or
  // no memory, 10 short read with report on.
  static int LoadTableImage(TableImage* image, const std::string& folder, const std::string& file,
                            const std::string& description, int report);
  // This thread's catalogue total: LoadAllTables starts it at 0 and adds every load's
  // result; while it is not 0, LoadTableImage does nothing.
  static int& CatalogueError();
  // The main copy's path (folder + "\" + file) of this thread's last catalogue load
  // that failed; start-up names it in its report.
  static std::string& CatalogueFailure();

  // ---- Whole-file load and save, texts (ProcFiles.cpp) ----
  // image is a TableImage (replaced at once) or any other memory file.
  // 0 loaded (or, with report off, not opened or cut short); with report on the open's
  // cause (1-14) or 10 for a short read; 1 no memory. The image keeps its content on
  // every failure; the last-error code is not touched.
  static int LoadFileImage(CFile* image, const std::string& path, int report);
  // Replaces the file whole through a temporary file: 0 written, 1 no memory, else the
  // cause (1-14; 11 while another holder has the file open). The last-error code is not
  // touched. held: the caller holds the file open exclusively and closes it afterwards.
  static int SaveFileImage(CFile* image, const std::string& path, bool held = false);
  // Reads an opened file whole into block and closes it. false when it is too large or
  // there is no memory (result 1), or its length or bytes could not be read (result 10
  // with report on, else 0).
  static bool ReadOpenedFile(CFile& file, int report, std::string* block, int* result);
  static std::string GetFileErrorText(int cause);
  // The send state's text, exactly 8 bytes; states 0-2 add 1 to unsent_count.
  std::string GetOrderStateText(int state);

  // ---- Backups (ProcBackup.cpp) ----
  // Copies the catalogue's tables into folder + ".bak", each through a temporary file;
  // the number of failed copies.
  int BackupTables(const std::string& folderKeywords);

  // ---- Painting (ProcDraw.cpp) ----
  // Copies the width x height rectangle of bitmap at (srcX, srcY) to (x, y) of dc.
  static void DrawBitmap(int x, int y, int width, int height, CDC* dc, CBitmap* bitmap, int srcX,
                         int srcY);

  // ---- Operations of the later groups (login, prompts, rooms, ordering, printing,
  // billing, cashier, close) are declared here by their own source files' owners. ----

  // ---- Operator login and rights (ProcLogin.cpp; state in Session.h) ----
  // 0 accepted, 1 refused. Identity from staff.KUV, rights from worker.KUV.
  int StaffLogin(const std::string& user, const std::string& password, bool byCard);
  // 0 accepted, 1 refused. Identity and rights from worker.KUV.
  // By card: user is the card number, password empty. By keypad: user is the staff
  // number without the shop group.
  int WorkerLogin(const std::string& user, const std::string& password, bool byCard);
  // The installation's own routine: StaffLogin on an old system, else WorkerLogin.
  int OperatorLogin(const std::string& user, const std::string& password, bool byCard);
  void Logout();
  // Records the operator and status in this station's workroom.KUV record: 0 done or
  // nobody logged in, else the cause (1-14) of the failed open or write.
  int SetWorkroomStatus(int status);
  // The shown name of the measuring unit; sets units_mode.
  std::string GetUnitName(const std::string& units);
  uint64_t units_generation = 0;  // the units image's reload count when mem[kUnits] attached

  // ---- Prompt wrappers and choosers (frontend/shell/ProcPrompts.cpp) ----
  void ShowMessage(const std::string& text);
  // Hundredths; -1 cancelled.
  int InputAmount(const std::string& prompt);
  // Four characters, blank padded; "" cancelled.
  std::string InputRoomNo();
  // At most max; 0 cancelled.
  int InputNumber(int max);
  // The prompt of mode with its key/value kv and message; its result code.
  int ShowInfo(int mode, const std::string& kv, const std::string& text);
  // 1 retry (Enter), 0 give up.
  int ShowPrinterError();
  // Kind 1 cancel, 2 gift, 3 void or clear, 4 hold: "code|caption|", "" for no choice.
  std::string SelectReason(int kind);
  // "code|caption|rate|level|range" of a type up to maxLevel.
  std::string SelectDiscountType(int maxLevel);
  // "code|", "" for no choice.
  std::string SelectPayment();
  // Changes the business unit: 0 (nothing to change, or done), 1 (its workshop.KUV
  // failed) or the catalogue's failure, as left in the last-error code.
  int SelectShop();
  // Chooses the shift's business period (period_no, disp_period).
  void SelectPeriod();

  // ---- Rooms (frontend/service) ----
  // Room numbers reach file names only through these; a number that is not a room of
  // readroom.KUV (or not a plain name) is refused before any file is made.
  // 0 locked; 1 a folder could not be created; 2 the lock file could not be written
  // (held by another station) or the room is not in readroom.KUV; 3 not opened, or the
  // holder could not be written into readroom.KUV (the claim is then released); 5 a
  // split or transfer into or out of the room could not be finished yet (the operator
  // told; the claim is released).
  int LockRoom(const std::string& room);
  void UnlockRoom();
  // 0 done, 1 table not opened, room not found, or a write refused or failed.
  int MarkRoomHolder(const std::string& room);
  // The room's status, or -1 (no lock, table not opened, room not found, the station's
  // status not written).
  int LoadRoomInfo(const std::string& room);
  // 0 done, 9 no lock, 8 nobody logged in, 7 no right, 1 folder, 2 copy, 3 the new bill
  // file could not be opened or written.
  int OpenTable(const std::string& room);
  // 0 done, 1 folder, 2 copy.
  int CreateRoomFiles(const std::string& room);
  // 0 done, 1 the bill file could not be opened or written.
  int SetGuestsAndWaiter(const std::string& room, int guests);
  int OpenRoomTables(const std::string& room);
  // 0 the five files are open in disk slots 0-4; 1 one could not be opened; 2 no hold.
  int OpenRoomTablesIfLocked(const std::string& room);
  void CloseRoomTables();
  // 0, or the summed load results.
  int LoadRoomFiles(const std::string& room);
  // 0 moved; 1 cancelled or unknown target; 2 target held elsewhere; 3 its lock file
  // not opened; 4 its hold file not opened; 5 target settled; 6 its working set could
  // not be created or opened, or a line could not be moved; 7 readroom.KUV could not be
  // opened or written (what had moved is taken back); 8 a split or transfer into or out
  // of the target could not be finished yet (the operator told). A refused or failed
  // write leaves its cause in the last-error code, and the prompt shows its file-error
  // text.
  int TransferTable();
  // 0 the counter was reduced by count; 1 refused, no quota record, not opened, or the
  // count not written (its file-error text is then shown).
  int DeductFoodStock(const std::string& foodNo, int count, int initial);

  // ---- Billing: service charge, room status, holder prompts (frontend/billing) ----
  void LoadServiceCharge();
  // The status the room has afterwards (a room in use keeps its own when it is freed);
  // -1 when readroom.KUV cannot be opened in time or a write was refused or failed
  // (shown, the cause in the last-error code), or the room is not in it.
  int SetRoomStatus(const std::string& room, int status);
  int ShowRoomHolder(const std::string& room);
  std::string ShowMemberCard(std::string& out, const std::string& memberNo);
  // The member tables (members, types, discount types, and the staff under oldsys) that
  // were published since they were loaded, loaded again: a swipe searches fresh tables.
  void ReloadMemberTables();
  std::string SelectArea();

  // ---- Kitchen tickets (frontend/printing) ----
  void PrintTransferTicket(const std::string& fromRoom, const std::string& toRoom);

  // ---- Print lines, job files, bill printer, send states (frontend/printing) ----
  // Documents are built in the two print-line buffers of frontend/printing/PrintBuffers.h.
  // 1 when the bill port cannot be opened, its modem lines cannot be read or are not
  // exactly CTS and DSR; else 0.
  int CheckBillPrinter();
  // Prints the bill print buffer from its first record on the bill printer and empties
  // it once everything is out; an abandoned print leaves it filled.
  void PrintBillBuffer();
  // Prints the filled bill print buffer the local-copies number of times.
  void PrintBillBufferCopies();
  // The full path of a job file name of the printer number ("PT" for receipts) that did
  // not exist when it was chosen; makes the folders and the counter when missing.
  std::string MakePrintJobName(const std::string& printerNo);
  // Saves the image as a new job of the printer number: written whole under a name no
  // spooler takes, then renamed in without replacing a job. 0 saved (path in savedAs);
  // after 5 failed attempts the message "打印任务不能保存!" and the last cause.
  // header2 is shown with the message.
  int SavePrintJob(CFile* image, const std::string& printerNo, const std::string& header2,
                   std::string* savedAs = nullptr);
  // Send states: new lines of the current-room images (state 0) go to the room's files
  // at state 1; states below 3 in the files follow the images.
  void UploadNewLines();
  void SyncSentStates();
  // Order tickets (state 1 to 2) and summary tickets (2 to 3).
  void PrintKitchenOrders();
  void PrintKitchenSummary();
  // The cancel ticket of the order line at that record of the current-room food image.
  void PrintCancelTicket(int lineRecord);
  // One order ticket for a group of lines (records of the food image) and the local
  // ticket of an "LL" group; both move the lines and their tastes to 2.
  void PrintOrderTicket(const std::vector<int>& lines, const std::string& printerNo, bool printing);
  // lead: a first line before the dish (the rush's); keepStates: the rush leaves the
  // states as they are.
  void PrintLocalOrder(const std::vector<int>& lines, const std::string& lead = {}, bool keepStates = false);
  // Kitchen calls (hold, fire, rush) on one order line by its key, or on every line of
  // the current room (the key is not used); the dialog offers them for one line.
  void KitchenCallDialog(const std::string& key);
  void HoldLine(const std::string& key);
  void FireLine(const std::string& key);
  void RushLine(const std::string& key);
  void HoldTable(const std::string& key);
  void FireTable(const std::string& key);
  void RushTable(const std::string& key);
  // The send pipeline's variants.
  enum class SendKind {
    kOrder,           // lines end at 2
    kWithSummary,     // summary tickets, lines end at 3
    kWithoutSummary,  // no summary, every 2 becomes 3
    kSettle,          // with summary, then the settlement before the files close
    kBillView,        // the bill view's send: with summary
  };
  // Runs the send on the current room: 0 sent; else nothing was sent and info holds the
  // text to show (open failure).
  int SendToKitchen(SendKind kind, std::string* info = nullptr);


  // ---- Ordering (frontend/service) ----


  // ---- Bookings (frontend/service) ----


  // ---- Bill computation and bill numbers (frontend/billing) ----
  // The shop's rounding of an amount in hundredths (round_amt, round_add); negative
  // amounts round as their positive counterparts. A round_amt of 0 becomes 100.
  static int64_t RoundAmount(int64_t amount);
  // text centred in width bytes, the smaller margin on the left; a longer text is cut
  // to width bytes, never through a double-byte character.
  static void CenterText(std::string& out, const std::string& text, int width);
  // Recomputes the totals of the current-room bill from its order lines. With display
  // it shows the summary and returns the prompt's answer (0 declined); else 0. A total
  // too wide for its field is reported and leaves 0.
  int ComputeBill(bool display);
  // The next bill number of the day, "00001".."99999", "00000"; "" with last-error 1
  // when accounts.KUV stays held, its counter is not a number, or the number cannot be
  // written (frontend/billing/BillNumbers.h says why).
  void NextBillNo(std::string& out);

  // ---- Member cards (frontend/cashier) ----


  // ---- Bills after settlement (frontend/billing/BillingEntry.cpp) ----
  // Each shows and refuses by itself; an empty bill number makes it ask for one.
  // Makes a settled bill's room current again; menu level 2, step 1 when it succeeds.
  void OpenSettledBill(const std::string& billNo);
  // The bill's order, taste and live payment lines from the day-log images into the
  // current-room images; the last-error code (0 done).
  int RestoreBillRows(const std::string& billNo);
  void PrintChangeReceipt(const std::string& billNo);
  // Settles the current room; the menu level becomes 1 once it is freed or settled.
  void SettleAndPrintBill();
  // Finishes a settlement that a stopped or killed station left in the room's bill file
  // (its number there): the day logs, the room's row and the emptied files, without
  // printing; the number is shown so the bill can be reprinted. A number drawn on a
  // business day closed since, and never logged, is replaced by a new one (said so).
  // 0 nothing left or finished, 1 still unfinished (the message shown).
  int FinishSettlement(const std::string& room);
  // Finishes the splits a stopped or killed station left with this room (claimed) as
  // their source or target; 0 nothing left, 1 one still unfinished (the operator told).
  int FinishSplit(const std::string& room);
  // For the claim of a room (held): a hand-over a stopped station left is finished, then
  // a settled room whose bill is paid in full is freed. 0 nothing left, 1 unfinished (told).
  int FinishHandOver(const std::string& room);
  // The same for the rooms no station holds (with allRooms every room of readroom.KUV,
  // else the settled ones): the number finished; what to tell of the first that could
  // not be finished goes to *left.
  int FinishHandOvers(bool allRooms, std::string* left = nullptr);
  // The printed bill of the current-room images in the bill print buffer.
  void BuildBillDocument(const std::string& billNo);
  // The same bill printed again from the day logs (重印帐单): the images hold the bill,
  // its lines and their tastes.
  void BuildReprintDocument(const std::string& billNo);
  // The bill's lines of the current-room food image as plain text on "Lpt1"; the image
  // holds the bill's raw lines again afterwards.
  void PrintBillLpt(const std::string& billNo);
  // The callers close the room's tables and unlock it afterwards.
  void VoidBill(const std::string& billNo);
  // Finishes a void that a stopped or killed station left in the room's bill file (the
  // reversing bill there): the day logs, the room's row and its restored files, without
  // printing; the numbers are shown so the 取消帐单 can be reprinted. 0 finished, 1 still
  // unfinished (the message shown). Reached through FinishSettlement.
  int FinishVoid(const std::string& room);
  void ReprintBill(const std::string& billNo);
  // A bill number of up to five digits ("帐单编号"); out is empty when cancelled.
  void InputBillNo(std::string& out);
  void ClearBillPayment(const std::string& billNo);
  // Asks for a dish number and stops or resumes its sale on every station (PauseFood.cpp).
  void PauseFood();

  // ---- Shift and day close (frontend/close) ----
  void PrintShiftReport();
  void ReprintShiftReport();
  // The report body over the current-room bill, food and payment images, left in the
  // bill print buffer; the tallies go to out when given (frontend/close/ReportBody.h).
  void BuildReportBody(const report::Settings& settings, report::Tallies* out);
  // Callers back the tables up just before it.
  void EndOfDay();
  // Copies the five day logs into the history folder of date (YYYY.MM.DD): the day
  // folder, or DD.1, DD.2 ... when it already holds a bill_log.KUV. The logs are read
  // through the day-log slots while they are held. The number of failed copies.
  int ArchiveDay(const std::string& date);
  // Holds the five day logs exclusively in slots kBillLog..kWorkLog, all or none, with
  // bounded retries while another holder has one: 0, or the summed open causes.
  int OpenDayLogs();
  void CloseDayLogs();
  // Empties the held day logs (day_log_cut says how much of each) and resets quotas,
  // shift numbers and room counters, each once a close: a step the close's journal notes
  // as done is not run again. The number of tables that could not be reset (named in
  // the message shown).
  int ResetDay();
  // accounts.KUV: today to the next day, bill_no "0" (kept while the held bill_log still
  // has bills), only while today (trimmed) still reads expected (when given). 0 moved,
  // 1 already moved, else not moved (shown).
  int AdvanceBusinessDay(const std::string* expected = nullptr);
  // Per day log (bill, food, feel, work, pay) the records ResetDay removes from its head,
  // -1 for all; empty: all of every log.
  std::vector<int> day_log_cut;
  void PrintFloorKindList();
  void PrintFloorSalesList();

  // ---- Members ----
  std::time_t now = 0;       // the moment of the last date, time or weekday query
  int weekday = 0;           // 1 = Sunday .. 7 = Saturday
  int room_files_open = 0;   // 1 while disk slots 0-4 hold the room's files
  CDbf dbf[kDiskSlots];      // disk work slots
  CMemDbf mem[kImageSlots];  // image work slots
  std::string messages;      // notices for the screen, one per line, each ending "\n"
  std::string scratch;       // work text of the kitchen-ticket operations
  int cover = 0;             // service charge of the current room type
  int cover_rate = 0;        // its percent
  int cover_agio = 0;        // whether the discount applies to it
  int unsent_count = 0;      // unsent order lines met while a bill is listed
};
