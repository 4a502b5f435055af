// Input scripts: the actions of a text file played into the headless back end.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <algorithm>
#include <vector>

#include "platform/system/Sleep.h"
#include "platform/ui/Headless.h"
#include "platform/ui/KeyMap.h"
#include "platform/ui/Text.h"
#include "platform/ui/Wnd.h"

namespace ui::headless {
namespace {

constexpr UINT kShift = 0x10;
constexpr int kSleepSlice = 100;
// A sleep is queued as slices: an hour at most, so a mistyped length is refused rather
// than filling memory with slices.
constexpr int kLongestSleep = 3600 * 1000;
// An until looks for its file this often: two processes released by one file act within
// a few milliseconds of each other.
constexpr int kUntilSlice = 5;

struct UsKey {
  UINT vk;
  bool shift;
};

// The key a US keyboard types the character with; vk 0 for none.
UsKey KeyOfChar(char c) {
  if (c >= 'a' && c <= 'z') return {static_cast<UINT>(c - 'a' + 'A'), false};
  if (c >= 'A' && c <= 'Z') return {static_cast<UINT>(c), true};
  if (c >= '0' && c <= '9') return {static_cast<UINT>(c), false};
  static const struct {
    char c;
    UINT vk;
    bool shift;
  } kKeys[] = {
      {' ', 0x20, false}, {';', 186, false}, {':', 186, true},  {'=', 187, false}, {'+', 187, true},
      {',', 188, false},  {'<', 188, true},  {'-', 189, false}, {'_', 189, true},  {'.', 190, false},
      {'>', 190, true},   {'/', 191, false}, {'?', 191, true},  {'`', 192, false}, {'~', 192, true},
      {'[', 219, false},  {'{', 219, true},  {'\\', 220, false}, {'|', 220, true}, {']', 221, false},
      {'}', 221, true},   {'\'', 222, false}, {'"', 222, true}, {'!', '1', true},   {'@', '2', true},
      {'#', '3', true},   {'$', '4', true},  {'%', '5', true},  {'^', '6', true},  {'&', '7', true},
      {'*', '8', true},   {'(', '9', true},  {')', '0', true},
  };
  for (const auto& k : kKeys)
    if (k.c == c) return {k.vk, k.shift};
  return {0, false};
}

bool ReadInt(std::istringstream& in, int* value) {
  in >> *value;
  return !in.fail();
}

std::string Rest(const std::string& line, size_t from) {
  size_t start = line.find_first_not_of(" \t", from);
  if (start == std::string::npos) return "";
  size_t end = line.find_last_not_of(" \t\r");
  return line.substr(start, end - start + 1);
}

}  // namespace

bool QueueScriptFile(const std::string& path, std::string* error, bool progress) {
  std::ifstream file(path);
  if (!file) {
    *error = path + ": cannot be read";
    return false;
  }
  std::vector<std::function<void()>> actions;
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& reason) {
    *error = path + ":" + std::to_string(number) + ": " + reason;
    return false;
  };
  while (std::getline(file, line)) {
    ++number;
    const std::string text = Rest(line, 0);
    if (text.empty() || text[0] == '#') continue;
    const size_t space = text.find_first_of(" \t");
    const std::string word = text.substr(0, space);
    const std::string arg = space == std::string::npos ? std::string() : Rest(text, space);
    std::istringstream in(arg);
    int x = 0, y = 0;
    // A person playing a long script sees where it is: each picture and every tenth line.
    if (progress && (word == "shot" || number % 10 == 0)) {
      const std::string said = path + ":" + std::to_string(number) + ": " + text;
      actions.push_back([said] {
        Call([said] {
          std::printf("script: %s\n", said.c_str());
          std::fflush(stdout);
        });
      });
    }
    if (word == "click" || word == "rclick" || word == "press" || word == "release" || word == "move" ||
        word == "wheel") {
      std::string extra;
      int notches = 0;
      if (word == "wheel") {
        if (!ReadInt(in, &x) || !ReadInt(in, &y) || !ReadInt(in, &notches) || (in >> extra) || notches == 0)
          return fail("wheel takes X Y and the notches (away from the user above 0, not 0)");
      } else if (!ReadInt(in, &x) || !ReadInt(in, &y) || (in >> extra)) {
        return fail(word + " takes two numbers X Y");
      }
      // A point off the screen reaches no window: the script would go on as if it had.
      if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight)
        return fail(word + " " + std::to_string(x) + " " + std::to_string(y) + " lies outside the " +
                    std::to_string(kScreenWidth) + " by " + std::to_string(kScreenHeight) + " screen");
      if (word == "click") actions.push_back([=] { Click(x, y); });
      else if (word == "rclick") actions.push_back([=] { RightClick(x, y); });
      else if (word == "press") actions.push_back([=] { MouseDown(x, y); });
      else if (word == "move") actions.push_back([=] { MouseMove(x, y); });
      else if (word == "wheel") actions.push_back([=] { Wheel(x, y, notches); });
      else actions.push_back([=] { MouseUp(x, y); });
    } else if (word == "key") {
      if (arg.empty() || VirtualKeyFromKeyName(arg) == 0) return fail("unknown key name \"" + arg + "\"");
      actions.push_back([=] { KeyNamed(arg); });
    } else if (word == "vk") {
      std::string extra;
      if (!ReadInt(in, &x) || (in >> extra) || x <= 0 || x > 255) return fail("vk takes one key code 1-255");
      actions.push_back([=] { Key(static_cast<UINT>(x)); });
    } else if (word == "keys") {
      if (arg.empty()) return fail("keys needs a text");
      for (char c : arg) {
        const UsKey k = KeyOfChar(c);
        if (k.vk == 0) return fail(std::string("no key types \"") + c + "\"");
      }
      actions.push_back([=] {
        for (char c : arg) {
          const UsKey k = KeyOfChar(c);
          if (k.shift) KeyDown(kShift);
          Key(k.vk);
          if (k.shift) KeyUp(kShift);
        }
      });
    } else if (word == "type") {
      if (arg.empty()) return fail("type needs a text");
      // Text that is not UTF-8, or that GBK cannot hold, would be dropped unseen.
      std::string gbk;
      if (!TypedTextToGbk(arg, &gbk)) return fail("type needs UTF-8 text that GBK can hold");
      actions.push_back([=] { Type(arg); });
    } else if (word == "wait") {
      std::string extra;
      if (!ReadInt(in, &x) || (in >> extra) || x < 0) return fail("wait takes milliseconds");
      actions.push_back([=] { Advance(x); });
    } else if (word == "sleep") {
      std::string extra;
      if (!ReadInt(in, &x) || (in >> extra) || x < 0) return fail("sleep takes milliseconds");
      if (x > kLongestSleep) return fail("sleep takes at most " + std::to_string(kLongestSleep) + " milliseconds");
      // Real time, in slices that each move the clock as far, so that the program's own
      // threads (spoolers, the watcher) work meanwhile and its timers keep up.
      for (int left = x; left > 0; left -= kSleepSlice) {
        const int ms = std::min(left, kSleepSlice);
        actions.push_back([=] {
          Call([ms] { SleepMilliseconds(static_cast<unsigned>(ms)); });
          Advance(ms);
        });
      }
    } else if (word == "until") {
      // until FILE MS: real time until the file exists, MS at most, then the script goes
      // on either way (the clock stands meanwhile). Another process's step paces it.
      std::string file, extra;
      in >> file;
      if (file.empty() || !ReadInt(in, &x) || (in >> extra) || x < 0) return fail("until takes a file and milliseconds");
      actions.push_back([=] {
        Call([file, x] {
          for (int waited = 0; waited < x && !std::filesystem::exists(file); waited += kUntilSlice)
            SleepMilliseconds(static_cast<unsigned>(std::min(kUntilSlice, x - waited)));
        });
      });
    } else if (word == "shot") {
      if (arg.empty()) return fail("shot needs a file name");
      actions.push_back([=] {
        Call([arg] {
          if (!SaveScreen(arg)) std::fprintf(stderr, "kuv: cannot save the picture %s\n", arg.c_str());
        });
      });
    } else {
      return fail("unknown action \"" + word + "\"");
    }
  }
  for (auto& a : actions) a();
  return true;
}

}  // namespace ui::headless
