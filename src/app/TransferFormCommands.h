#pragma once

#include <string>

#include "settings/Settings.h"
#include "transfer/FtpTransfers.h"

// The commands behind the transfer form's own buttons, shown only when a
// developer displays the form: a download from the second FTP account, a
// purge of its local folder, and two fetches over HTTP.
namespace qvn::app::transfer_form {

// Where a fetched text is shown: the form's rich-text box.
class FetchedTextView {
public:
    virtual void showFetchedText(const std::string& text) = 0;

protected:
    ~FetchedTextView() = default;
};

// "Download": the second account's folder "tarn" into "c:\w9\" through the
// form's FTP operations; per-file errors are shown as they happen, others
// are raised.
void downloadSecondAccount(const settings::Setting<settings::ScrambleConstants>& scramble,
                           const settings::SecondAccountSection& account, transfer::FtpTransfers& ftp);

// "Button3": deletes every file under "c:\w9", folders kept.
void purgeSecondAccountFolder();

// "SimpleFileDownload": the vendor's "/qzver.txt" shown in the view, then
// saved as "D:\tmp\qzver.txt". An error reply raises before anything is
// shown or saved.
void fetchVersionFile(const settings::WebSection& web, FetchedTextView& view);

// "Button5": the tax authority's archive saved as "D:\tmp\qzver.zip".
void fetchTaxAuthorityArchive(const settings::WebSection& web);

} // namespace qvn::app::transfer_form
