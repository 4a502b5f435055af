/*
 * Keeps one message-box hook in a function-local static guarded by a mutex. ShowMessageBox copies
 * the hook under the lock and calls it after the lock is released. With no hook installed, the
 * text goes to stderr converted from GBK to UTF-8.
 */
#include "common/core/MessageHook.h"

#include <cstdio>
#include <mutex>

#include "platform/file/FileSystem.h"

namespace {
std::mutex g_hookMutex;
MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}
}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  Hook() = std::move(hook);
}

void ShowMessageBox(const std::string& text, const std::string& caption) {
  MessageBoxHook hook;
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    hook = Hook();
  }
  // Calling outside the lock lets a hook block or reinstall hooks without deadlocking.
  if (hook) {
    hook(text, caption);
    return;
  }
  std::fprintf(stderr, "[%s] %s\n", GbkToUtf8(caption).c_str(), GbkToUtf8(text).c_str());
}
