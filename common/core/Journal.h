#pragma once
// The journal of an operation that writes several files: a small file of name=value lines
// left before the first write and removed after the last, so that whoever comes next
// finds what was under way and finishes it. Written whole through a temporary file
// renamed into place, so a reader sees all of it or none.
#include <string>
#include <utility>
#include <vector>

namespace journal {

class Entries {
 public:
  // Replaces a value already there. Values hold no line break (ToHex for raw bytes).
  void Set(const std::string& name, const std::string& value);
  // "" when the name is absent.
  std::string Get(const std::string& name) const;
  const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

bool Write(const std::string& path, const Entries& entries);
// false when there is none or it cannot be read.
bool Read(const std::string& path, Entries* entries);
bool Remove(const std::string& path);

// What the next actor finds where an operation keeps its journal.
enum class Found {
  kNone,        // no journal: nothing under way
  kWhole,       // the journal as Write left it, with exactly the names asked for
  kDamaged,     // one that cannot be carried out: to be set aside (SetAside)
  kUnreadable,  // a file that cannot be read now (another station holds it): left for the next look
};
// The journal at path for whoever finishes its operation. Temporaries that a writer of it
// left when it died (".<name>.tmp.<pid>.<n>" of a process no longer running) are removed
// first. kWhole only when every line is "name=value" and ends in a line break, each of the
// names comes once and no other: a journal cut short, emptied, written over or edited by
// hand is never half carried out. *fault says what is wrong otherwise, in a few words.
Found Take(const std::string& path, const std::vector<std::string>& names, Entries* entries, std::string* fault);
// The same rules over a journal's text (no file).
Found Parse(const std::string& text, const std::vector<std::string>& names, Entries* entries, std::string* fault);
// A journal that cannot be carried out, moved aside for a person to look at: renamed to
// path + ".bad" (".bad1", ".bad2", ... when an earlier one lies there, never over it), so
// the next operation may write its own. The operator's message: the path, the fault,
// where the journal now lies (or why it could not be moved), and that nothing was changed.
std::string SetAside(const std::string& path, const std::string& fault);

// Raw bytes (records) as a value and back; FromHex false on anything but hex pairs.
std::string ToHex(const std::string& bytes);
bool FromHex(const std::string& hex, std::string* bytes);

}  // namespace journal
