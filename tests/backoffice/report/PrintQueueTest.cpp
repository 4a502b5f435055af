// Printing to a queue of the real print system: a private cupsd (its own configuration
// folder, a loopback port, one queue on a file: device that keeps the document as sent)
// that the print system's client reaches through CUPS_SERVER. Where cupsd cannot start,
// the tests say so and skip.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "backoffice/report/ReportPrint.h"
#include "platform/file/FileSystem.h"
#include "platform/system/Program.h"
#include "platform/system/Sleep.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "platform/ui/PrintDC.h"
#include "platform/ui/PrintDialog.h"
#include "tests/backoffice/report/SheetFixture.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace bex::report {
namespace {

namespace h = ui::headless;
constexpr const char* kQueue = "kuvq";

// A loopback port nobody listens on now.
int FreePort() {
  // The value-initialised address leaves sin_port at zero, so bind lets the kernel pick an unused
  // loopback port, and getsockname reads back which one it chose.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = -1;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  // The result is -1 when bind or getsockname fails. The socket is closed in every case, so cupsd
  // can bind the same port afterwards.
  return port;
}

// A queue whose driver hands a PDF on unchanged (gziptoany copies what is not gzipped).
constexpr const char* kPassThroughPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KUVPASS.PPD"
*Manufacturer: "KUV tests"
*Product: "(PDF file)"
*ModelName: "PDF file"
*ShortNickName: "PDF file"
*NickName: "PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)PPD";

// Each test gets its own TempDir as the scheduler's whole root: configuration, spool, logs and the
// device file. SetUp starts a cupsd child there and points this process's client at it through
// CUPS_SERVER. TearDown stops that child.
class PrintQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetFileAttributes("/usr/sbin/cupsd") == kNoFile) GTEST_SKIP() << "cupsd cannot start: the cups package is not installed";
    // The shell's && means the exit code is nonzero when either lp or lpadmin is missing.
    if (RunProgramOutput("sh", {"-c", "command -v lp && command -v lpadmin"}).exitCode != 0)
      GTEST_SKIP() << "the print system's client (cups-client) is not installed";
    const std::string root = dir_.path();
    // These folders are the roots named in cups-files.conf. "out" receives the file device's
    // document. "ours" becomes this process's TMPDIR, so later tests can check that no spool file
    // is left behind.
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "out", "ours"}) CreateDirectory(root + "/" + sub);
    // The file device writes as the print system's own user.
    RunProgramOutput("chmod", {"0777", root + "/out", root + "/tmp"});
    port_ = FreePort();
    // The scheduler listens on the loopback port only and lets every request through without
    // authentication. That includes /admin, which the lpadmin, cupsdisable and cupsreject calls
    // need.
    WriteTextFile(dir_ / "cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port_) +
                                            "\nLogLevel info\nDirtyCleanInterval 0\nDefaultAuthType None\nBrowsing No\nWebInterface No\n"
                                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                            "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    WriteTextFile(dir_ / "cups-files.conf",
                  "FileDevice Yes\nServerRoot " + root + "\nRequestRoot " + root + "/spool\nTempDir " + root +
                      "/tmp\nCacheDir " + root + "/cache\nStateDir " + root + "/state\nAccessLog " + root +
                      "/log/access_log\nErrorLog " + root + "/log/error_log\nPageLog " + root +
                      "/log/page_log\nPrintcap " + root + "/printcap\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                      "Sandboxing Relaxed\n");
    WriteTextFile(dir_ / "pass.ppd", kPassThroughPpd);
    const std::string conf = dir_ / "cupsd.conf", files = dir_ / "cups-files.conf";
    // The child calls execl to become cupsd. It runs in the foreground (-f), so the recorded pid
    // is cupsd itself and TearDown's SIGTERM reaches it. The child returns 127 only if execl
    // fails.
    cupsd_ = std::make_unique<ChildProcess>([conf, files] {
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
      return 127;
    });
    // CUPS_SERVER and TMPDIR are set before the first client call, so lpstat, lpadmin and the code
    // under test all reach the private scheduler.
    setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(port_)).c_str(), 1);
    setenv("TMPDIR", (dir_ / "ours").c_str(), 1);
    bool running = false;
    // This polls up to 200 times, 25 ms apart (about 5 seconds), until lpstat -r reports the
    // scheduler running.
    for (int i = 0; i < 200 && !running; ++i) {
      running = RunProgramOutput("lpstat", {"-r"}).out.find("is running") != std::string::npos;
      if (!running) SleepMilliseconds(25);
    }
    if (!running) GTEST_SKIP() << "cupsd cannot start here: " << ReadTextFile(dir_ / "log/error_log");
    // -E enables the queue and makes it accept jobs. -v sends its output to Device(). -P gives it
    // the pass-through PPD.
    ProgramOutput add = RunProgramOutput(
        "lpadmin", {"-p", kQueue, "-E", "-v", "file://" + Device(), "-P", dir_ / "pass.ppd"});
    ASSERT_EQ(add.exitCode, 0) << add.err;
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    // CUPS_SERVER is pointed at loopback port 1, where nothing listens, so a client call made
    // after the test cannot reach a different scheduler.
    setenv("CUPS_SERVER", "127.0.0.1:1", 1);
    if (cupsd_) {
      ::kill(cupsd_->pid(), SIGTERM);
      cupsd_->Wait(30000);
    }
  }
  std::string Device() const { return dir_ / "out/kuvq.pdf"; }
  // Waits (bounded) until the queue has finished every job.
  bool Idle() {
    // The wait is bounded at 400 polls of 25 ms (about 10 seconds). lpstat -o prints nothing once
    // the queue has no pending job.
    for (int i = 0; i < 400; ++i) {
      if (RunProgramOutput("lpstat", {"-o", kQueue}).out.empty()) return true;
      SleepMilliseconds(25);
    }
    return false;
  }
  // The texts of the print system's record of its jobs.
  std::string JobRecords() {
    std::string all;
    // The spool's c* files are the scheduler's job control files. Their raw bytes are concatenated
    // so callers can search them for attribute values such as the job title and printer URI.
    for (const std::string& name : ListFolder(dir_ / "spool/c*")) {
      std::string bytes;
      if (ReadWholeFile(dir_ / ("spool/" + name), &bytes)) all += bytes;
    }
    return all;
  }

  TempDir dir_;
  int port_ = -1;
  std::unique_ptr<ChildProcess> cupsd_;
};

// The private scheduler has exactly one queue, so it is the only one PrinterQueues returns.
TEST_F(PrintQueueTest, TheQueueIsAChoiceOfThePrintDialog) {
  EXPECT_EQ(PrinterQueues(), std::vector<std::string>{kQueue});
  h::Use();
  std::vector<std::string> choices;
  // The callback and the Escape key are queued before DoModal, so they act on the dialog while it
  // is open and then cancel it.
  h::Call([&] {
    if (auto* d = dynamic_cast<CPrintDialog*>(ui::Kit::Get().Top())) choices = d->Choices();
    h::SaveScreen(BinaryDir() + "/report-print/print-dialog-queue.png");
  });
  h::Key(VK_ESCAPE);
  CPrintDialog dialog(FALSE);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // "PDF" comes first and the queue second, which is why the refusal test clicks choice 1.
  EXPECT_EQ(choices, (std::vector<std::string>{"PDF", kQueue}));
}

TEST_F(PrintQueueTest, TheQueueGetsTheSamePdfBytesUnderTheDocumentTitle) {
  const Sheet sheet = reporttest::StaffSheet(80);
  auto dc = CPrintDC::ForQueue(kQueue);
  // An empty string from PrintSheet means success.
  ASSERT_EQ(PrintSheet(*dc, sheet, PlanFor(*dc, sheet)), "");
  ASSERT_TRUE(Idle()) << RunProgramOutput("lpstat", {"-o"}).out;
  std::string printed;
  ASSERT_TRUE(ReadWholeFile(Device(), &printed)) << ReadTextFile(dir_ / "log/error_log");
  // The PPD's gziptoany filter passes a PDF through unchanged, so the device file must be
  // byte-for-byte the document the DC produced.
  EXPECT_EQ(printed, dc->Document());
  EXPECT_EQ(reporttest::PdfPages(Device()), 2);
  // The print system keeps its record of the job a moment after the job has finished.
  std::string records = JobRecords();
  // The job record may appear after the queue is idle, so this polls up to 400 times, 25 ms apart,
  // until the job title shows up.
  for (int i = 0; i < 400 && records.find("Repoter Printing") == std::string::npos; ++i) {
    SleepMilliseconds(25);
    records = JobRecords();
  }
  EXPECT_NE(records.find("Repoter Printing"), std::string::npos);
  EXPECT_NE(records.find(std::string("/printers/") + kQueue), std::string::npos);
  // The spool file handed to lp is gone.
  EXPECT_TRUE(ListFolder(dir_ / "ours/*").empty());
}

TEST_F(PrintQueueTest, AQueueThatRefusesTheJobShowsLpsMessage) {
  // The queue is both disabled and made to reject jobs, so lp itself refuses the submission.
  ASSERT_EQ(RunProgramOutput("cupsdisable", {kQueue}).exitCode, 0);
  ASSERT_EQ(RunProgramOutput("cupsreject", {kQueue}).exitCode, 0);
  h::Use();
  h::Call([&] {
    auto* d = dynamic_cast<CPrintDialog*>(ui::Kit::Get().Top());
    ASSERT_NE(d, nullptr);
    // Choice 1 is the queue, following the order checked in the dialog test.
    const CPoint q = d->ChoiceRect(1).CenterPoint();
    h::Click(q.x, q.y);
  });
  std::vector<std::string> shown;
  PrintReport(reporttest::StaffSheet(5), [&](const std::string& m) { shown.push_back(m); });
  ASSERT_EQ(shown.size(), 1u);
  // The one message shown is the print-failure prefix followed by lp's own error text. No device
  // file is created, and the spool file in "ours" is removed.
  EXPECT_EQ(shown[0].rfind("打印失败: lp: ", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find("not accepting jobs"), std::string::npos) << shown[0];
  EXPECT_EQ(GetFileAttributes(Device()), kNoFile);
  EXPECT_TRUE(ListFolder(dir_ / "ours/*").empty());
}

}  // namespace
}  // namespace bex::report
