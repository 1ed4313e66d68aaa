#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/Challenge.h"
#include "transfer/TransferForm.h"
#include "settings/Settings.h"
#include "ui/UiServices.h"

namespace qvn::app {

// What the operator's two commands work with.
struct OperatorContext {
    ui::UiServices& ui;
    const settings::Settings& settings;
    transfer::TransferFormFactory createTransferForm;
    std::function<std::int32_t()> drawChallenge = drawChallengeNumber;
};

// Send a file to the vendor: challenge, client name, file of an accepted
// type, upload. Gives true when it ended with "fisier trimis". Raises
// "nume_client null", "File ext incorect accept= GBK,DOC,ZIP,PDF,RAR" and the
// challenge's conversion errors for the default exception handler.
bool Button1Click(const OperatorContext& context, const std::string& edit1Text, std::string& clientName);

// Fetch the vendor's files: challenge, then download and delete every file
// of the outgoing folder. Gives true when it ended with
// "end - in C:qvn\for_download".
bool Button5Click(const OperatorContext& context);

} // namespace qvn::app
