#pragma once
// How the keypad prompts of both programs draw their page: white captions on the
// keys' skins, the message line, and a key held down.
#include <string>

#include "common/screen/SoftKeys.h"
#include "platform/ui/DC.h"
#include "platform/ui/Font.h"

namespace promptpaint {

// A key's skin (when it has one), its caption in the large font centred 5 pixels down
// (in the small font when its lines need more height than the key has), its memo in the
// small font at the bottom right.
void Key(CDC* dc, const SkinSet& skins, const SoftKey& k, CFont* small, CFont* large);
// The message word-wrapped over the panel (skin 0) under the message area.
void Message(CDC* dc, const SkinSet& skins, const SoftKey& area, const std::string& text, CFont* large);
// The message area redrawn after a key: its own picture (else the panel under it) and
// the message on one line.
void MessageLine(CDC* dc, const SkinSet& skins, const SoftKey& area, const std::string& text, CFont* large);
// A key held down: its pressed skin and its caption on one line.
void Pressed(CDC* dc, const SkinSet& skins, const SoftKey& k, CFont* large);

}  // namespace promptpaint
