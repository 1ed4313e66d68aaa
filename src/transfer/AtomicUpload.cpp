/*
 * Stores a file under a temporary name and then chooses the next step by which FTP command the
 * server refused. send() runs the plain course of store, check and rename; a refused RNTO leads to
 * replaceEarlierCopy(), a refused RNFR to storeUnderName(), and other failures to
 * removeTemporary(). The two fallbacks run inside handlers of send(), whose sibling handlers do
 * not catch what they throw, so each cleans up for itself. leftOnServer_ is shared: send() empties
 * it and the failure paths fill it.
 */
#include "transfer/AtomicUpload.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "net/FtpError.h"
#include "transfer/LocalFiles.h"

namespace qvn::transfer {

namespace {

// The longest wait of each step of the cleanup after a failure or a cancel:
// a cancel cannot stop those waits, so they are short.
constexpr std::chrono::seconds CleanupWait{10};

std::string checkText(const net::ContentCheck& check)
{
    return check.verified() ? "checked against " + net::describe(check) : std::string("the server told no size");
}

} // namespace

std::string temporaryUploadName()
{
    std::random_device random;
    char text[32];
    // Eight hex digits padded with zeros make a name of 16 characters, well inside the buffer: a
    // random 0x1a2b gives ~qvn00001a2b.tmp.
    std::snprintf(text, sizeof text, "~qvn%08x.tmp", static_cast<unsigned>(random()));
    return text;
}

AtomicUpload::AtomicUpload(net::FtpClient& client, const TransferLog& log, Reconnect reconnect)
    : client_(client), log_(log), reconnect_(std::move(reconnect))
{
}

UploadResult AtomicUpload::send(platform::File& file, const platform::FileIdentity& opened,
                                const std::string& remoteName)
{
    leftOnServer_.clear();
    const std::string temporary = temporaryUploadName();
    UploadResult result;
    try {
        result.check = storeChecked(file, opened, temporary, quotedName(temporary) + " (for " + quotedName(remoteName) + ")");
        client_.rename(temporary, remoteName);
        log_.write("RNTO " + quotedName(temporary) + " -> " + quotedName(remoteName) + ": done");
        return result;
    } catch (const net::FtpReplyError& error) {
        if (error.command() == "RNFR") {
            log_.write("RNFR " + quotedName(temporary) + ": refused: " + error.what() +
                       "; the server renames nothing, so the file goes up again under its name");
            return storeUnderName(file, opened, temporary, remoteName);
        }
        // This refusal belongs to neither half of the rename, so no fallback for renaming would
        // help.
        if (error.command() != "RNTO") {
            removeTemporary(temporary);
            throw;
        }
        log_.write("RNTO " + quotedName(temporary) + " -> " + quotedName(remoteName) + ": refused: " + error.what() +
                   "; the earlier copy of " + quotedName(remoteName) + " is removed first");
        replaceEarlierCopy(temporary, remoteName, error);
        // The check made under the temporary name still holds, because a rename leaves the content
        // alone.
        return result;
    } catch (...) {
        removeTemporary(temporary);
        throw;
    }
}

// Keeps the store and its check in one try block, so a failure of either is logged as a failed
// STOR and passed on. The server gets name; shownAs is only for the log.
net::ContentCheck AtomicUpload::storeChecked(platform::File& file, const platform::FileIdentity& opened,
                                             const std::string& name, const std::string& shownAs)
{
    try {
        FileSource source(file, opened);
        const net::StoreResult stored = client_.store(source, name);
        const net::ContentCheck check = client_.checkStored(name, stored);
        log_.write("STOR " + shownAs + ": " + std::to_string(stored.bytes) + " bytes, " + checkText(check));
        return check;
    } catch (const std::exception& error) {
        log_.write("STOR " + shownAs + ": failed: " + error.what());
        throw;
    }
}

void AtomicUpload::replaceEarlierCopy(const std::string& temporary, const std::string& remoteName,
                                      const net::FtpReplyError& refused)
{
    const std::string move = "RNTO " + quotedName(temporary) + " -> " + quotedName(remoteName);
    try {
        client_.deleteFile(remoteName);
    } catch (const std::exception& error) {
        // No earlier copy was in the way, or it may not go: the refused
        // rename is the reason.
        log_.write("DELE " + quotedName(remoteName) + ": failed: " + error.what());
        removeTemporary(temporary);
        // The caller is told of the refused rename; the failed delete stands only in the log.
        throw refused;
    }
    log_.write("DELE " + quotedName(remoteName) + ": the earlier copy removed");
    try {
        client_.rename(temporary, remoteName);
    } catch (const std::exception& error) {
        // The complete new copy is now the server's only one: it stays.
        log_.write(move + ": failed: " + error.what() + "; the complete new copy stays as " + quotedName(temporary));
        leftOnServer_ = "The complete new copy stays on the server as " + quotedName(temporary) +
                        "; the earlier copy of " + quotedName(remoteName) + " was removed.";
        throw;
    }
    log_.write(move + ": done");
}

UploadResult AtomicUpload::storeUnderName(platform::File& file, const platform::FileIdentity& opened,
                                          const std::string& temporary, const std::string& remoteName)
{
    UploadResult result;
    result.viaTemporaryName = false;
    try {
        result.check = storeChecked(file, opened, remoteName, quotedName(remoteName));
    } catch (...) {
        // Deleting by the real name could take an earlier complete copy with
        // it (servers that store atomically keep it until the end): say it.
        leftOnServer_ = "A part of it may stay on the server under " + quotedName(remoteName) + ".";
        // Must follow the assignment above, because removeTemporary() appends its own sentence to
        // leftOnServer_.
        removeTemporary(temporary);
        throw;
    }
    // RNFR was refused, so the first copy still lies under its temporary name; it goes only once
    // the second store is checked.
    removeTemporary(temporary);
    return result;
}

// Reports a failed delete through the log and leftOnServer_ instead of throwing, so that it cannot
// displace the upload's own error.
void AtomicUpload::removeTemporary(const std::string& temporary) noexcept
{
    const std::string shown = quotedName(temporary);
    try {
        // The guard lives to the end of the outer try block, so both attempts and the reconnect
        // fall within it.
        const net::EventLoop::Quiet quiet = client_.quietly(CleanupWait);
        // A connection that broke may look open until it is used: then once
        // more on a new one.
        for (int attempt = 1;; ++attempt) {
            try {
                // When the first attempt meets a dropped connection it disconnects, so the second
                // finds connected() false and calls reconnect_(). Without a reconnect_ function
                // the error raised here ends the loop at once.
                if (!client_.connected()) {
                    if (!reconnect_)
                        throw net::FtpConnectionError("Not connected.");
                    reconnect_();
                }
                client_.deleteFile(temporary);
                log_.write("DELE " + shown + ": the temporary copy removed");
                return;
            } catch (const net::FtpReplyError&) {
                // A refused delete is no failure when there is nothing to delete, so an answer
                // without a size ends the cleanup as done.
                if (!client_.remoteSize(temporary)) {
                    log_.write("DELE " + shown + ": not on the server");
                    return;
                }
                throw;
            } catch (const net::FtpConnectionError&) {
                if (attempt == 2 || !reconnect_)
                    throw;
                client_.disconnect();
            }
        }
    } catch (const std::exception& error) {
        log_.write("DELE " + shown + ": failed: " + error.what() + "; it stays on the server");
    }
    // Reached only when the delete failed, since both good ends return inside the loop. The space
    // joins this sentence to one that storeUnderName() has already set.
    leftOnServer_ += (leftOnServer_.empty() ? "" : " ") + std::string("The temporary copy ") + shown +
                     " stays on the server.";
}

} // namespace qvn::transfer
