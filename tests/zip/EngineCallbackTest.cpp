/*
 * Plays the part of an engine: fills a message record, hands it to the callback and checks the
 * answer, where 0 lets the engine go on and -1 stops it. The record names the run as its caller,
 * and through it the callback reaches the component's counters, events and options as well as the
 * progress dialog. For questions the reply also travels back in the record's text, value and
 * flags. A scripted ui supplies the user's answers and logs what the dialog was told. Cancels and
 * errors belong to a run, so a test that needs a clean state starts a new one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"
#include "zip/EngineCallback.h"
#include "zip/EngineRun.h"
#include "zip/TZip.h"

namespace qvn::zip {
namespace {

// Asked when the user gives no password. Yes continues with the other files, No cancels the run.
const std::string NoPassword =
    "No password was entered so the file will not be extracted...\nDo you wish to continue extracting other files?";

// The run is built from the component, and the component from the ui, so they are declared in that
// order and destroyed in reverse. The record is a member because tests read the callback's reply
// from it after the call.
class Callback : public ::testing::Test {
protected:
    // One engine message to the callback; its answer.
    std::int32_t send(std::uint32_t code, std::int32_t value = 0, const std::string& text = {}, std::uint32_t flags = 0)
    {
        // Clearing the record first keeps a reply to the previous message from passing for a reply
        // to this one. The copy below is capped at the buffer's size and adds no terminator; for
        // shorter texts the cleared bytes serve as one.
        std::memset(&record, 0, sizeof record);
        record.caller = &*run;
        record.messageCode = code;
        record.value = value;
        record.flags = flags;
        std::memcpy(record.text, text.data(), std::min(text.size(), sizeof record.text));
        return EngineCallback(&record);
    }
    void withDialog() { run->openProgressDialog(); }
    // Ends the run and starts another: neither cancelled nor failed.
    void nextRun()
    {
        run.reset();
        run.emplace(zip);
    }
    // Needs withDialog() to have run first: it skips the log's first entry, so the log must not be
    // empty.
    std::vector<std::string> dialogLog() const
    {
        // Without "create".
        return {ui.progressLog().begin() + 1, ui.progressLog().end()};
    }

    test::TempDrive drive;
    test::ScriptedUi ui;
    TZip zip{ui};
    TZEDCallbackInfo record{};
    std::optional<EngineRun> run{std::in_place, zip}; // the records' caller
};

TEST_F(Callback, BatchMessagesKeepTheCounters)
{
    withDialog();
    std::vector<std::string> events;
    zip.OnZEDBeginFileEvent = [&](TZip& sender, const std::string& name, std::int32_t size, std::int32_t count,
                                  std::int32_t total) {
        EXPECT_EQ(&sender, &zip);
        events.push_back("begin " + name + " " + std::to_string(size) + " " + std::to_string(count) + " " +
                         std::to_string(total));
    };
    zip.OnZEDProgressEvent = [&](TZip&, const std::string& name, std::int32_t done, std::int32_t total) {
        events.push_back("progress " + name + " " + std::to_string(done) + " " + std::to_string(total));
    };
    zip.OnZEDEndBatchEvent = [&](TZip&, std::int32_t skipped, std::int32_t count, std::int32_t total) {
        events.push_back("end " + std::to_string(skipped) + " " + std::to_string(count) + " " + std::to_string(total));
    };

    // Code 5 gives the number of files and code 6 the total bytes; code 1 starts a file, code 2
    // reports bytes done and code 3 ends the batch. The total has to arrive before progress,
    // because the dialog's scale is derived from it.
    EXPECT_EQ(send(5, 2), 0);
    EXPECT_EQ(send(6, 1000), 0);
    EXPECT_EQ(send(1, 600, "dir\\a.txt"), 0);
    EXPECT_EQ(send(2, 300), 0);
    EXPECT_EQ(send(2, 300), 0);
    EXPECT_EQ(send(4, 0, "a trace line"), 0);
    EXPECT_EQ(send(11, 260, "b.txt"), 0);
    EXPECT_EQ(send(11, 10, "c.txt"), 0);
    EXPECT_EQ(send(12, 0), 0);
    EXPECT_EQ(send(3), 0);

    // The progress event passes on the bytes of the single message, 300 both times, whereas the
    // dialog's position below is worked out from the running sum.
    EXPECT_EQ(events, (std::vector<std::string>{"begin dir\\a.txt 600 2 1000", "progress dir\\a.txt 300 1000",
                                                "progress dir\\a.txt 300 1000", "end 2 2 1000"}));
    // The dialog's range is fixed at 65535, so 1000 bytes give a scale of 65.535. After 300 bytes
    // the position is 19660.5, cut to 19660, and after 600 it is 39321.
    EXPECT_EQ(dialogLog(), (std::vector<std::string>{"max 65535", "name dir\\a.txt", "position 19660",
                                                     "position 39321", "hide"}));
    EXPECT_EQ(zip.BatchBytesDone(), 600);
    EXPECT_EQ(zip.SkippedCount(), 2);
    EXPECT_EQ(zip.SkipCodeCount(), 1);
    EXPECT_FLOAT_EQ(zip.ProgressScale(), 65.535F);
    // Ten messages were sent and ten pumps counted: messages that change nothing in the dialog,
    // such as the trace line, still keep the window responsive.
    EXPECT_EQ(ui.pumps(), 10);

    // A new batch starts the counters afresh, but not BatchCount.
    EXPECT_EQ(send(6, 0), 0);
    // A total of 0 bytes must not be divided by; the scale falls back to 1.
    EXPECT_EQ(zip.ProgressScale(), 1.0F);
    EXPECT_EQ(zip.BatchBytesDone(), 0);
    EXPECT_EQ(zip.SkippedCount(), 0);
    EXPECT_EQ(zip.SkipCodeCount(), 0);
    EXPECT_EQ(zip.BatchCount(), 2);
}

// Covers two separate conditions: a dialog that exists while the option is off, and an option that
// is on while no dialog exists. The callback has to check both before it touches the dialog.
TEST_F(Callback, DialogIsLeftAloneWhenNotWanted)
{
    withDialog();
    zip.ShowProgressDialog = false;
    send(6, 10);
    send(1, 1, "a");
    send(2, 1);
    send(3);
    EXPECT_TRUE(dialogLog().empty());
    run->closeProgressDialog();
    zip.ShowProgressDialog = true;
    EXPECT_EQ(send(1, 1, "a"), 0) << "no dialog at all";
}

// The cancel is checked ahead of the message's own work. Name, total and skip count stay unset, no
// event fires, and the password request of code 8 reaches no question. The ui is still pumped once
// per call.
TEST_F(Callback, AfterCancelEveryCallAnswersStop)
{
    int events = 0;
    zip.OnZEDBeginFileEvent = [&](TZip&, const std::string&, std::int32_t, std::int32_t, std::int32_t) { ++events; };
    zip.RequestCancel();
    EXPECT_EQ(send(1, 5, "a"), -1);
    EXPECT_EQ(send(6, 100), -1);
    EXPECT_EQ(send(11, 4), -1);
    EXPECT_EQ(send(8, 3, "a"), -1);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(zip.CurrentFileName(), "");
    EXPECT_EQ(zip.SkippedCount(), 0);
    EXPECT_EQ(zip.TotalBytesInBatch(), 0);
    EXPECT_EQ(ui.pumps(), 4);
}

TEST_F(Callback, CancelPressedWhilePumpingStopsTheNextCall)
{
    withDialog();
    ui.onProcessMessages = [this] { ui.pressCancel(); };
    // The cancel arrives during this call, whose answer is still 0. The dialog is hidden at once,
    // but the engine learns of the stop with its next message.
    EXPECT_EQ(send(1, 5, "a"), 0);
    EXPECT_TRUE(zip.CancelRequested());
    EXPECT_FALSE(ui.progressDialogVisible());
    EXPECT_EQ(send(2, 5), -1);
}

TEST_F(Callback, PasswordRequests)
{
    withDialog();
    ui.expectPassword("first").expectPassword("second").expectPassword(std::nullopt).expectMessage(NoPassword,
                                                                                                   ui::Answer::Yes);

    // The value sent is the number of tries left. A password goes back in the text with flags 1
    // and one try fewer, here 2 instead of 3.
    EXPECT_EQ(send(8, 3, "secret.txt"), 0);
    EXPECT_STREQ(record.text, "first");
    EXPECT_EQ(record.flags, 1U);
    EXPECT_EQ(record.value, 2);

    EXPECT_EQ(send(8, 0, "secret.txt"), 0);
    EXPECT_STREQ(record.text, "second");
    EXPECT_EQ(record.value, 0) << "0 is not decremented";

    // Flags go in as 1 so that the 0 coming back must have been written by the callback. With no
    // password the value also drops from 2 to 0, leaving no tries.
    EXPECT_EQ(send(8, 2, "secret.txt", 1), 0);
    EXPECT_EQ(record.flags, 0U);
    EXPECT_EQ(record.value, 0);
    EXPECT_FALSE(zip.CancelRequested());

    ASSERT_EQ(ui.questions().size(), 3U);
    EXPECT_EQ(ui.question<ui::PasswordQuestion>(0).name, "secret.txt");
    EXPECT_TRUE(ui.question<ui::PasswordQuestion>(0).firstTry) << "value 3: a new password";
    EXPECT_FALSE(ui.question<ui::PasswordQuestion>(1).firstTry) << "value 0: a retry";
    EXPECT_FALSE(ui.question<ui::PasswordQuestion>(2).firstTry);
    EXPECT_EQ(ui.messages()[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(ui.messages()[0].icon, ui::Icon::Question);
    EXPECT_EQ(ui.messages()[0].defaultButton, ui::Answer::Yes);
    // The third request shows two windows, the password question and the message, yet the dialog
    // is hidden and shown just once around both.
    EXPECT_EQ(dialogLog(), (std::vector<std::string>{"hide", "show", "hide", "show", "hide", "show"}));

    // An empty password counts as none entered and leads to the same message. Answering No turns
    // it into a cancel.
    ui.expectPassword("").expectMessage(NoPassword, ui::Answer::No);
    EXPECT_EQ(send(8, 3, "secret.txt"), -1);
    EXPECT_TRUE(zip.CancelRequested());
    EXPECT_EQ(dialogLog().back(), "hide") << "not shown again after a cancel";
}

TEST_F(Callback, DamagedFileQuestion)
{
    withDialog();
    ui.expectDamagedFile(ui::Answer::Yes).expectDamagedFile(ui::Answer::No).expectDamagedFile(ui::Answer::Cancel);
    EXPECT_EQ(send(9, 0, "bad.txt"), 0);
    EXPECT_EQ(record.flags, 1U);
    // Sent with flags 1 to show that No actively writes 0. The next call sends 7, which is neither
    // reply, to show that Cancel leaves the field alone.
    EXPECT_EQ(send(9, 0, "bad.txt", 1), 0);
    EXPECT_EQ(record.flags, 0U);
    EXPECT_EQ(send(9, 0, "bad.txt", 7), -1);
    EXPECT_EQ(record.flags, 7U) << "left unchanged on Cancel";
    EXPECT_EQ(ui.question<ui::DamagedFileQuestion>(0).name, "bad.txt");
    EXPECT_EQ(dialogLog(), (std::vector<std::string>{"hide", "show", "hide", "show", "hide"}));
}

TEST_F(Callback, OverwriteQueriesFollowExtractOptions)
{
    const struct {
        std::uint8_t options;
        std::uint32_t older; // flag bit 0: the file on disk is older
        // With option 1 or 2 the answer follows the age of the file on disk: older gives 1,
        // otherwise 0. Options 0, 4 and 16 give 1 in the rows here. Option 9 is 8 + 1 and behaves
        // like 1, so the question that 8 alone would ask is not put.
        std::int32_t answer;
    } silent[] = {
        {0, 0, 1}, {0, 1, 1}, {16, 0, 1}, {1, 0, 0}, {1, 1, 1}, {2, 1, 1}, {2, 0, 0}, {9, 0, 0}, {9, 1, 1}, {4, 0, 1},
    };
    for (const auto& test : silent) {
        SCOPED_TRACE(static_cast<int>(test.options));
        zip.ExtractOptions = test.options;
        // The value goes in as 99, which is no valid answer, so a callback that forgot to write
        // its reply would fail the check.
        EXPECT_EQ(send(10, 99, "f.txt", test.older), 0);
        EXPECT_EQ(record.value, test.answer);
    }
    EXPECT_TRUE(ui.questions().empty());

    zip.ExtractOptions = 8;
    ui.expectOverwrite(ui::Answer::Yes).expectOverwrite(ui::Answer::No).expectOverwrite(ui::Answer::Cancel);
    EXPECT_EQ(send(10, 99, "f.txt", 1), 0);
    EXPECT_EQ(record.value, 1);
    EXPECT_EQ(send(10, 99, "f.txt", 0), 0);
    EXPECT_EQ(record.value, 0);
    // Cancel stops the engine and also sets the value to 0, so the reply does not ask for an
    // overwrite either.
    EXPECT_EQ(send(10, 99, "f.txt", 0), -1);
    EXPECT_EQ(record.value, 0);
    ASSERT_EQ(ui.questions().size(), 3U);
    EXPECT_EQ(ui.question<ui::OverwriteQuestion>(0).name, "f.txt");
    EXPECT_TRUE(ui.question<ui::OverwriteQuestion>(0).diskFileOlder);
    EXPECT_FALSE(ui.question<ui::OverwriteQuestion>(1).diskFileOlder);
}

// The overwrite question names both files' sizes and times: the one under
// the destination (the current directory of the run) and the archived entry.
TEST_F(Callback, OverwriteQuestionCarriesBothFilesFacts)
{
    const std::string c = drive.mapDrive('C');
    test::TempDrive::writeFile(c + "/dest/sub/f.txt", "nineteen bytes long");
    // A time one day back cannot be confused with the moment the file was written, so a fact taken
    // from the clock would show.
    const auto diskTime = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(c + "/dest/sub/f.txt", diskTime);
    ASSERT_TRUE(platform::setCurrentDir("C:\\dest"));
    TFileInfo archived;
    // Stored with a backslash, while the engine's message below uses a slash. The entry is found
    // only if the two spellings are treated as the same name.
    archived.FileName = "sub\\f.txt";
    archived.UncompressedSize = 70000;
    // The date packs years since 1980, month and day: 1980 + 41 is 2021. The time on the next line
    // counts seconds in steps of two, so 6 stands for 12.
    archived.LastModDate = (41 << 9) | (3 << 5) | 7; // 2021-03-07
    archived.LastModTime = (9 << 11) | (5 << 5) | 6; // 09:05:12
    zip.FileInfos.push_back(archived);
    zip.ExtractOptions = 8;

    ui.expectOverwrite(ui::Answer::No).expectOverwrite(ui::Answer::No);
    send(10, 0, "sub/f.txt", 0);
    send(10, 0, "gone.txt", 1);

    const auto& question = ui.question<ui::OverwriteQuestion>(0);
    ASSERT_TRUE(question.onDisk && question.inArchive);
    EXPECT_EQ(question.onDisk->size, 19);
    EXPECT_EQ(question.onDisk->modified,
              std::chrono::system_clock::to_time_t(
                  std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(diskTime))));
    EXPECT_EQ(question.inArchive->size, 70000);
    // The archived time has no time zone and is taken as local time. Converting back to local
    // fields makes the check hold in whatever zone the test runs.
    const std::tm local = platform::localTime(question.inArchive->modified);
    EXPECT_EQ((std::vector<int>{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                local.tm_sec}),
              (std::vector<int>{2021, 3, 7, 9, 5, 12}));
    EXPECT_FALSE(ui.question<ui::OverwriteQuestion>(1).onDisk) << "a file that is not there has no facts";
    EXPECT_FALSE(ui.question<ui::OverwriteQuestion>(1).inArchive);
}

TEST_F(Callback, TextWithoutTerminatorIsTakenWhole)
{
    // Without a terminating zero in the text, the callback has to stop at the buffer's end, not
    // search for one.
    send(1, 0, std::string(512, 'n'));
    EXPECT_EQ(zip.CurrentFileName(), std::string(512, 'n'));
}

// Nothing the callback meets crosses the engine's frames: the run stops and
// the error waits for the caller.
TEST_F(Callback, ErrorsBecomeAStop)
{
    zip.OnZEDBeginFileEvent = [](TZip&, const std::string&, std::int32_t, std::int32_t, std::int32_t) {
        throw std::runtime_error("handler failed");
    };
    EXPECT_EQ(send(1, 0, "a"), -1);
    EXPECT_TRUE(zip.CancelRequested());
    ASSERT_TRUE(zip.LastRun().Failure);
    EXPECT_THROW(std::rethrow_exception(zip.LastRun().Failure), std::runtime_error);

    // The failed run is already cancelled and would answer -1 before adding any bytes, so the
    // overflow needs a run of its own.
    nextRun();
    zip.OnZEDBeginFileEvent = nullptr;
    // Brings the byte counter to the largest signed 32-bit value. One more byte must raise the
    // overflow error instead of wrapping to a negative count.
    send(2, 0x7FFFFFFF);
    EXPECT_EQ(send(2, 1), -1);
    EXPECT_THROW(std::rethrow_exception(zip.LastRun().Failure), platform::OverflowError);

    nextRun();
    // Code 5 itself succeeds here; the exception comes from pumping, which must be caught as well.
    ui.onProcessMessages = [] { throw std::runtime_error("pump failed"); };
    EXPECT_EQ(send(5, 1), -1);

    // Without a record there is no run to store an error in, so the stop answer is all that can be
    // given.
    EXPECT_EQ(EngineCallback(nullptr), -1);
}

} // namespace
} // namespace qvn::zip
