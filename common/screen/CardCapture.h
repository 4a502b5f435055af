#pragma once
// A keyboard-wedge card reader types a start key (Shift or ';'), the card's characters
// and a terminator. The screens that take a swipe count the start keys and collect the
// keys that follow them; two starts make a card, one alone was a capital typed by hand.
// When a capture counts as ended, and what its keys then do, is each screen's own.
#include <string>

#include "common/core/SharedText.h"

class CardCapture {
 public:
  // The keys are kept in a text of the capture's own, or in the given one; the start
  // count likewise, or in the given program-wide one.
  CardCapture() : keys_(own_), starts_(ownStarts_) {}
  explicit CardCapture(SharedText& keys) : keys_(keys), starts_(ownStarts_) {}
  CardCapture(SharedText& keys, int& starts) : keys_(keys), starts_(starts) {}
  CardCapture(const CardCapture&) = delete;
  CardCapture& operator=(const CardCapture&) = delete;

  // A key-down: a start key (the first one clears the keys), or a key of a running
  // capture. false when the key is no part of a capture.
  bool Key(unsigned vk);
  // Start keys seen since the capture last ended; 0 while none runs.
  int starts() const { return starts_; }
  std::string keys() const { return keys_.Get(); }
  // Ends the capture and empties its keys; the keys it held.
  std::string End();
  // Forgets a running capture; its keys go with the next start.
  void Reset() { starts_ = 0; }

  // The card number in a capture's keys: the first run of digits within the first 30.
  static std::string CardNumber(const std::string& keys);

 private:
  SharedText own_;
  SharedText& keys_;
  int ownStarts_ = 0;
  int& starts_;
};
