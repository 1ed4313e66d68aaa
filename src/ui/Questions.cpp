/*
 * Turns each question's fields into a box request: its wording, button set, icon and default
 * button. File facts go through describe and factLines into the box's own facts field, apart from
 * its text. Nothing here shows a box or reads an answer; the request goes back to the caller.
 */
#include "ui/Questions.h"

#include <ctime>

#include "platform/LocalTime.h"

namespace qvn::ui {

namespace {

constexpr int MaxPasswordEntry = 255;

std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

// "12,345,678": digits in groups of three.
std::string groupedDigits(std::int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Works from the right, so an inserted comma does not shift the positions still to come:
    // "1234567" gets one at 4, then at 1, and becomes "1,234,567". The loop stops at three digits
    // or fewer, so no comma leads.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return value < 0 ? "-" + digits : digits;
}

// "On disk: 12 bytes, 2021-03-07 09:05:12", a line per side that is known.
std::string factLines(const char* first, const std::optional<FileFacts>& firstFacts, const char* second,
                      const std::optional<FileFacts>& secondFacts)
{
    std::string lines;
    if (firstFacts)
        lines = std::string(first) + ": " + describe(*firstFacts);
    // The line break goes in only after a first line; with neither side known the text stays
    // empty.
    if (secondFacts)
        lines += (lines.empty() ? "" : "\n") + std::string(second) + ": " + describe(*secondFacts);
    return lines;
}

} // namespace

std::string describe(const FileFacts& facts)
{
    const std::tm local = platform::localTime(facts.modified);
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &local);
    return groupedDigits(facts.size) + (facts.size == 1 ? " byte, " : " bytes, ") + time;
}

MessageBoxRequest boxOf(const OverwriteQuestion& question)
{
    // Yes is the default only when the disk file is older. For one of the same age or newer it is
    // No, so just pressing Enter keeps that file.
    MessageBoxRequest box =
        question.diskFileOlder
            ? MessageBoxRequest{quoted(question.name) + " is older than the zipped file.\nOverwrite this file? ...",
                                {}, Buttons::YesNoCancel, Icon::Information, Answer::Yes}
            : MessageBoxRequest{quoted(question.name) +
                                    " is the same age or newer than the zipped file.\nDo you really want to "
                                    "overwrite this file? ...",
                                {}, Buttons::YesNoCancel, Icon::Stop, Answer::No};
    box.facts = factLines("On disk", question.onDisk, "In the archive", question.inArchive);
    return box;
}

InputBoxRequest boxOf(const PasswordQuestion& question)
{
    // Only the first prompt names the entry; a retry says just that the password was wrong.
    return {{},
            question.firstTry ? "A new password is required for " + quoted(question.name)
                              : "Password is invalid, please retry ...",
            {}, MaxPasswordEntry, true};
}

MessageBoxRequest boxOf(const DamagedFileQuestion& question)
{
    return {quoted(question.name) + " may be corrupted (CRC error).\nExtract this file anyway? ...", {},
            Buttons::YesNoCancel, Icon::Question, Answer::No};
}

MessageBoxRequest boxOf(const ReplaceFileQuestion& question)
{
    MessageBoxRequest box{"The file " + quoted(question.existing) + " already exists.\nReplace it with " +
                              quoted(question.replacement) + "?",
                          {}, Buttons::YesYesToAllNoCancel, Icon::Question, Answer::Yes};
    box.facts = factLines("Existing", question.existingFacts, "Replacement", question.replacementFacts);
    return box;
}

} // namespace qvn::ui
