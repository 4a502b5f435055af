#pragma once
// The machine's network adapter addresses, by which a station finds its record.
//
// Station configuration key read here:
//   station   the station number, when it must be forced instead of being found by
//             the adapter addresses.
#include <string>
#include <vector>

// Each adapter's hardware address as 12 upper-case hex digits ("00E04C6812AB"), each
// address once. Adapters with their own hardware come first, in interface order;
// virtual ones (bridges, tunnels, veth) only when there is no hardware adapter, since
// their addresses may change at every boot. Loopback and all-zero addresses are
// skipped. sysfsRoot lets tests give a folder laid out like /sys/class/net.
std::vector<std::string> AdapterAddresses(const std::string& sysfsRoot = "/sys/class/net");

// The forced station number ("" when none is configured).
std::string ConfiguredStationNumber();
