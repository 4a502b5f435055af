#pragma once
// A small installation for the core's tests: drive Y: mapped to a temporary folder,
// the folder values pointing into it, and every catalogue table present.
#include <string>

#include "tests/support/TempDir.h"

// Maps drive Y: (and C:) into a fresh folder and clears the program-wide state the core
// tests touch (folders, flags, images, catalogue total).
class CoreInstallation {
 public:
  CoreInstallation();
  ~CoreInstallation();

  // Local path of a Windows path on drive Y: or C:.
  std::string Local(const std::string& windowsPath) const;
  // Creates the four data folders and writes every catalogue table with distinct bytes.
  void WriteCatalogueTables();
  // The bytes written for a table file (a small dBASE table naming the file).
  static std::string TableBytes(const std::string& file);
  void WriteFile(const std::string& windowsPath, const std::string& bytes) const;
  void Remove(const std::string& windowsPath) const;
  bool Exists(const std::string& windowsPath) const;
  std::string Read(const std::string& windowsPath) const;

  const std::string& root() const { return dir_.path(); }

 private:
  TempDir dir_;
};

// Clears the program-wide state of the core.
void ResetCoreState();
