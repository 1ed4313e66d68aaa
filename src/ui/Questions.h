#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "ui/Boxes.h"

// The questions the archive engines and the folder copy put to the user, as
// types: each UI shows them its own way from their fields, and boxOf gives
// the box they are shown as (text, buttons, icon, default).
namespace qvn::ui {

// A file's size and last change.
struct FileFacts {
    std::int64_t size = 0;
    std::time_t modified = 0;
};

// Extract: replace a file on disk with the archived one? Yes, No or Cancel.
struct OverwriteQuestion {
    std::string name;            // the file as the archive names it
    bool diskFileOlder = false;  // the file on disk is older than the archived one
    std::optional<FileFacts> onDisk;    // when they could be read
    std::optional<FileFacts> inArchive;
};

// Extract: the password of an encrypted entry; the text entered, nullopt or
// empty when none was.
struct PasswordQuestion {
    std::string name;        // the entry
    bool firstTry = true;    // a password is wanted for the first time, not again
};

// Extract: a damaged entry; extract it anyway? Yes, No or Cancel.
struct DamagedFileQuestion {
    std::string name;
};

// Folder copy: replace a file of the destination? Yes, Yes to all, No or
// Cancel.
struct ReplaceFileQuestion {
    std::string existing;    // path text of the file in the destination
    std::string replacement; // path text of the file copied over it
    std::optional<FileFacts> existingFacts;
    std::optional<FileFacts> replacementFacts;
};

MessageBoxRequest boxOf(const OverwriteQuestion& question);
InputBoxRequest boxOf(const PasswordQuestion& question);
MessageBoxRequest boxOf(const DamagedFileQuestion& question);
MessageBoxRequest boxOf(const ReplaceFileQuestion& question);

// "12,345 bytes, 2021-03-07 09:05:12" (local time).
std::string describe(const FileFacts& facts);

} // namespace qvn::ui
