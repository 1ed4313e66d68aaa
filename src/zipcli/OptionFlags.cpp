/*
 * Builds the option byte of an add or an extract: start from the given bits or the default, then
 * let each named flag set or clear its own bits. The steps run in a fixed order, so a later flag
 * overrides an earlier one where they share bits.
 */
#include "zipcli/OptionFlags.h"

namespace qvn::zipcli {

namespace {

constexpr std::uint8_t Bit(unsigned n)
{
    return static_cast<std::uint8_t>(1U << n);
}

std::uint8_t baseOf(const std::optional<int>& options, std::uint8_t defaults)
{
    return options ? static_cast<std::uint8_t>(*options) : defaults;
}

// Bits 0 to 3 of the extract options choose what happens to existing files.
constexpr std::uint8_t ExistingFileBits = Bit(0) | Bit(1) | Bit(2) | Bit(3);

// Clears all four bits before setting the choice, so that one policy replaces another: the default
// 24 with Bit(2) becomes 20, and with 0 it becomes 16.
std::uint8_t withExistingFiles(std::uint8_t options, std::uint8_t choice)
{
    return static_cast<std::uint8_t>((options & ~ExistingFileBits) | choice);
}

} // namespace

std::uint8_t addOptionsOf(const AddFlags& flags)
{
    std::uint8_t options = baseOf(flags.options, DefaultAddOptions);
    if (flags.freshen) // bit 0 freshens only without bit 1
        options = static_cast<std::uint8_t>((options & ~Bit(1)) | Bit(0));
    if (flags.update)
        options |= Bit(1);
    if (flags.recurse)
        options |= Bit(2);
    // Runs after recurse and so undoes its bit 2: 28 becomes 16.
    if (flags.junkPaths) // names lose their folders only without bits 2 and 3
        options &= static_cast<std::uint8_t>(~(Bit(2) | Bit(3)));
    if (flags.noDirEntries)
        options &= static_cast<std::uint8_t>(~Bit(4));
    if (flags.hidden)
        options |= Bit(6);
    if (flags.latestTime)
        options |= Bit(7);
    return options;
}

std::uint8_t extractOptionsOf(const ExtractFlags& flags)
{
    // If several of the next four flags were set, the last one tested would win.
    std::uint8_t options = baseOf(flags.options, DefaultExtractOptions);
    if (flags.overwrite)
        options = withExistingFiles(options, 0);
    if (flags.update)
        options = withExistingFiles(options, Bit(0));
    if (flags.freshen)
        options = withExistingFiles(options, Bit(1));
    if (flags.never)
        options = withExistingFiles(options, Bit(2));
    if (flags.junkPaths)
        options &= static_cast<std::uint8_t>(~Bit(4));
    return options;
}

} // namespace qvn::zipcli
