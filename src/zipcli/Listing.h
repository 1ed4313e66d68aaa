#pragma once

#include <iosfwd>

namespace qvn::zip {
class TZip;
}

namespace qvn::zipcli {

// The directory of an open archive: one line per entry (sizes, method,
// encryption, CRC-32, name) and a line of totals. Verbose adds the ratio,
// the stored date and time, the attributes, the kind of encryption, each
// entry's comment on a line below it, and the archive's comment at the end.
void writeListing(const zip::TZip& zip, bool verbose, std::ostream& out);

} // namespace qvn::zipcli
