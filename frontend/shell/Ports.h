#pragma once
// The station's serial ports: slot 0 is the bill port, slots 1 to 8 the printer ports of
// this station in the order of their printsvr.KUV records. A slot that could not be
// opened stays invalid. Start-up opens them; afterwards each slot belongs to one thread
// (slot 0 to the bill printer code, each printer slot to its spooler).
//
// A new spooler learns its port through the hand-over: start-up offers a slot and a
// printer number (port_slot, port_printer_no), the spooler takes them and empties
// port_printer_no. Offer, take and withdrawal happen under one lock, so a spooler that
// comes after start-up gave up waiting finds nothing and never takes another port.
#include <array>
#include <atomic>
#include <string>

#include "platform/device/SerialPort.h"

constexpr int kPortSlots = 9;
constexpr int kBillPortSlot = 0;

extern std::array<SerialPort, kPortSlots> port_handles;
extern std::atomic<int> port_slot;  // port_printer_no is in Globals.h

// Opens the slot's port at the given rate, closing what it held; false (slot invalid)
// when the port cannot be opened or configured. (Buffer sizes are the driver's own.)
bool OpenPortSlot(int slot, const std::string& name, int baud);

// The rate a printer port is opened at: 19200 only when so configured (the bill port's
// is printing::BillPortBaud).
int PrinterPortBaud(int configured);

// Start-up: offers a slot and its printer number to the next spooler.
void OfferPort(int slot, const std::string& printerNo);
// true while an offer waits to be taken.
bool PortOffered();
// Start-up: takes back an offer that no spooler took; false when it was taken meanwhile.
bool WithdrawPortOffer();
// A new spooler: takes the offered slot and printer number and empties port_printer_no;
// false when nothing is offered.
bool TakeOfferedPort(int* slot, std::string* printerNo);
