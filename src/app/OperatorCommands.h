#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/Challenge.h"
#include "transfer/FtpTransfers.h"
#include "settings/Settings.h"
#include "ui/UiServices.h"

namespace qvn::app {

// What the operator's two commands work with. The names of every remote
// listing go to the listing handler, when there is one.
struct OperatorContext {
    ui::UiServices& ui;
    const settings::Settings& settings;
    transfer::FtpTransfers::ListingHandler listed = {};
    std::function<std::int32_t()> drawChallenge = drawChallengeNumber;
};

// How an operator command ended.
struct CommandOutcome {
    // Send: the file was stored ("fisier trimis"). Fetch: every listed file
    // was fetched, checked and deleted on the server.
    bool succeeded = false;
    bool cancelled = false;
    // Fetch: "3 fetched, 2 failed, 1 kept on the server: no size to verify".
    std::string summary;
    // Send: stored, but the server told nothing to check the copy by.
    bool unverified = false;
};

// Send a file to the vendor: challenge, client name, file of an accepted
// type, upload. "fisier trimis" (with "sent, not verified: ..." as the box's
// detail when the server told nothing to check the copy by) or "eroare - nu
// s-a trimis" with the reason, the file named, as the box's detail. Raises "nume_client null", "File ext incorect
// accept= GBK,DOC,ZIP,PDF,RAR", a malformed connection setting and the
// challenge's conversion errors for the default exception handler, all
// before any connection.
CommandOutcome sendFileToVendor(const OperatorContext& context, const std::string& edit1Text, std::string& clientName);

// Fetch the vendor's files: challenge, then download and delete every file
// of the outgoing folder. "end - in C:qvn\for_download" with the run's
// summary as detail, or "eroare - " with the reason and the summary.
CommandOutcome fetchVendorFiles(const OperatorContext& context);

} // namespace qvn::app
