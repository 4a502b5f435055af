/*
 * Holds one string behind its own mutex so threads can share it: Get and the string conversion
 * return a copy taken under the lock, while Set and assignment from a string replace the whole
 * value under it. Copying the holder is refused because the mutex cannot be copied.
 */
#pragma once
// A program-wide text that several threads read and write: readers get a copy, writers
// replace the value whole under the text's own lock.
#include <mutex>
#include <string>
#include <utility>

class SharedText {
 public:
  SharedText() = default;
  explicit SharedText(std::string initial) : value_(std::move(initial)) {}
  SharedText(const SharedText&) = delete;
  SharedText& operator=(const SharedText&) = delete;

  std::string Get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
  }
  void Set(std::string value) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = std::move(value);
  }
  SharedText& operator=(std::string value) {
    Set(std::move(value));
    return *this;
  }
  operator std::string() const { return Get(); }
  bool IsEmpty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::string value_;
};

// Each operator reads the value once through Get, so the joined text comes from one snapshot.
inline std::string operator+(const SharedText& a, const std::string& b) { return a.Get() + b; }
inline std::string operator+(const SharedText& a, const char* b) { return a.Get() + b; }
inline std::string operator+(const std::string& a, const SharedText& b) { return a + b.Get(); }
inline std::string operator+(const char* a, const SharedText& b) { return a + b.Get(); }
