// The real bex program, headless, playing scripts on the demo shop: a right withdrawn on
// the user screen holds from that user's next login, and granted again it opens the
// door again; passwords set through both screens never show in clear.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/backoffice/people/StaffFixture.h"

namespace fs = std::filesystem;

namespace {

using namespace stafftest;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class StaffProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_.Start(app_);
    inst_.InstallProgram("bex");
  }
  // Plays the script in bex; its exit status. Standard output and error are kept.
  int Play(const std::string& script) {
    std::ofstream(inst_.program() + "script.txt") << script;
    const std::string command = "cd " + inst_.program() + " && KUV_CONF=" + inst_.conf() +
                                " timeout 120 ./bex >" + inst_.root() + "/out.txt 2>" + inst_.root() + "/err.txt";
    const int status = std::system(command.c_str());
    output_ += ReadAll(inst_.root() + "/out.txt") + ReadAll(inst_.root() + "/err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Click(const CPoint& p) { return "click " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }
  // The login of a user (five digits and the password), then the main menu.
  static std::string Login(const std::string& keys) { return "wait 1100\nkeys " + keys + "\nwait 1000\n"; }
  std::string Shot(const std::string& name) { return ReadAll(inst_.program() + name); }

  BexInstallation inst_{"station = 1\nbex.script = script.txt\n"};
  bex::CBexApp app_;
  std::string output_;
};

const CPoint kStaffKey(257, 249), kUsersKey(542, 249);

// 人事文员 (00003) loses 员工资料读权 on the administrator's user screen: at her next
// login 员工管理 opens nothing. Granted back, it opens again.
TEST_F(StaffProgram, RightsHoldFromTheNextLogin) {
  const std::string toggle = Login("0000147193") + Click(kUsersKey) + Click(LineCentre(141, 2)) + "key F2\n" +
                             Click(AreaCentre(142, "GANG")) + "vk 75\nkey Return\nkey Escape\nkey Escape\n";
  const std::string tryStaff =
      Login("0000320002") + "shot menu.png\n" + Click(kStaffKey) + "shot after.png\nkey Escape\nkey Escape\n";
  ASSERT_EQ(Play(toggle), 0) << output_;
  EXPECT_EQ(FileField(kManagerPath, kHr, "staff_read"), "F");
  ASSERT_EQ(Play(tryStaff), 0) << output_;
  EXPECT_TRUE(Shot("menu.png") == Shot("after.png")) << "员工管理 opened without 员工资料读权";
  ASSERT_EQ(Play(toggle), 0) << output_;
  EXPECT_EQ(FileField(kManagerPath, kHr, "staff_read"), "T");
  ASSERT_EQ(Play(tryStaff), 0) << output_;
  EXPECT_FALSE(Shot("menu.png") == Shot("after.png")) << "员工管理 stayed shut with 员工资料读权";
}

// A worker's password and the administrator's own, set in one scripted run; pictures
// taken mid-entry, after it, and of the lists. Another run with other passwords of the
// same lengths pictures the same: nothing of a password shows. Neither password is in
// the program's output or in a picture's bytes.
TEST_F(StaffProgram, NoPasswordInClear) {
  // The administrator logs in with the password the run before left him.
  const auto script = [](const std::string& worker, const std::string& own, const std::string& login) {
    return Login("00001" + login) + Click(kStaffKey) + Click(LineCentre(131, 1)) + "vk 73\nkeys " +
           worker.substr(0, 2) + "\nshot mid.png\nkeys " + worker.substr(2) +
           "\nkey Return\nshot staff.png\nkey Escape\n" + Click(kUsersKey) + Click(LineCentre(141, 0)) +
           "vk 78\nkeys " + own + "\nshot own.png\nkey Return\nshot users.png\nkey Escape\nkey Escape\n";
  };
  std::vector<std::string> first;
  ASSERT_EQ(Play(script("97531", "86420", "47193")), 0) << output_;
  EXPECT_TRUE(FileField(kWorkerPath, kLiu, "password") == "97531") << "the worker's password was not stored";
  EXPECT_TRUE(FileField(kManagerPath, kAdmin, "password") == "86420") << "the own password was not stored";
  for (const char* shot : {"mid.png", "staff.png", "own.png", "users.png"}) first.push_back(Shot(shot));
  ASSERT_EQ(Play(script("13579", "24680", "86420")), 0) << output_;
  EXPECT_TRUE(FileField(kWorkerPath, kLiu, "password") == "13579") << "the worker's password was not stored";
  fs::copy_file(inst_.program() + "mid.png", BinaryDir() + "/staff_program_password_mid.png",
                fs::copy_options::overwrite_existing);
  size_t i = 0;
  for (const char* shot : {"mid.png", "staff.png", "own.png", "users.png"}) {
    SCOPED_TRACE(shot);
    const std::string bytes = Shot(shot);
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == first[i++]) << "the picture differs with the password typed";
    for (const char* password : {"97531", "86420", "13579", "24680"})
      EXPECT_TRUE(bytes.find(password) == std::string::npos) << "a password's text in a picture";
  }
  for (const char* password : {"97531", "86420", "13579", "24680"})
    EXPECT_TRUE(output_.find(password) == std::string::npos) << "a password in the program's output";
}

}  // namespace
