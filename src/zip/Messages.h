/*
 * Holds the texts shown in message boxes and dialogs or carried by exceptions. format() replaces
 * the first "%" and the character after it, so a text can take one value, and a "%" inside an
 * inserted file name is left alone.
 */
#pragma once

// The archive component's user-visible texts, kept together as the program's
// string table. "%s" and "%d" are filled with format(). The texts of the
// engines' questions (password, damaged file, overwrite) live with the
// question types of the UI services (ui/Questions.cpp).
namespace qvn::zip::msg {

inline constexpr const char* PasswordTooLong = "Passwords must be 80 characters or less.";
inline constexpr const char* CannotAccessDrive = "Unable to access the selected drive!";
inline constexpr const char* CannotCreate = "Unable to create \n\"%s\"";
inline constexpr const char* NotAZipFile = "\"%s\"\nis not a valid Zip file.";
// format() takes its value as text, so a disk number has to be converted before it is filled in.
inline constexpr const char* InsertLastDisk =
    "This is [ Disk %d ] of a multiple disk Zip file.\nInsert the last disk of the Zip file before pressing [ OK ] "
    "to continue ...";
inline constexpr const char* InsertDisk =
    "Insert [ Disk %d ] of the Zip file into the floppy drive\nbefore pressing [ OK ] to continue ...";
// Raised both for a damaged ZIP64 end record and for a directory that cannot be read to its end.
inline constexpr const char* ErrorReadingCentralHeader = "Error reading CentralFileHeader.";
// Serves for the size of the file itself as well as for values in its records that are too large.
inline constexpr const char* ArchiveTooLarge = "\"%s\" is larger than 2 GiB; qvnlink handles archives up to 2 GiB";

inline constexpr const char* NoArchiveOpen =
    "A Zip file must be openned or created before\nAdding, Deleting or Extracting files.";
inline constexpr const char* NoFilesSelected = "No files have been selected.";
// Extract() shows this when the end record's disk number is above 0, and then returns 0.
inline constexpr const char* MultiDiskRefused =
    "Cannot Add, Delete or Extract from a multiple disk Zip file...\nMerge this Zip file onto the hard disk before "
    "retrying.";
inline constexpr const char* MissingDestination = "Unable to extract files to:\n\"%s\"\nThis folder does not exist.";
// The quotes and the full stop come from unableToLoad(), which passes them in along with the
// library name.
inline constexpr const char* UnableToLoad = "Unable to load %s";
// Stands in when the engine reports a failed run with an empty text.
inline constexpr const char* EngineRunFailed = "The engine library could not complete the run.";
inline constexpr const char* FolderTakesNoNewFile = "Cannot add to \"%s\": its folder does not take a new file.";
inline constexpr const char* ArchiveInUse = "Cannot add to \"%s\": archive in use by another run.";
inline constexpr const char* CannotKeepArchive = "Cannot add to \"%s\": no copy of it can be kept for the add.";
inline constexpr const char* CannotRestore = "Cannot put back \"%s\" as it was before the add.";
inline constexpr const char* KeptAs = "Its previous content is kept in \"%s\".";

inline constexpr const char* NoPasswordEntered =
    "No password was entered so the file will not be extracted...\nDo you wish to continue extracting other files?";

inline constexpr const char* ProgressWait = "wait ...";
// In a Windows label the "&" makes the next letter the keyboard shortcut.
inline constexpr const char* ProgressCancel = "&Cancel";

} // namespace qvn::zip::msg
