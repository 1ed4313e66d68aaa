#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

namespace qvn::platform {
namespace {

TEST(DynamicLibrary, HostNameOfAProgramLibraryName)
{
#ifdef _WIN32
    EXPECT_EQ(hostLibraryName("ZipDll.dll"), "ZipDll.dll");
#else
    EXPECT_EQ(hostLibraryName("ZipDll.dll"), "libZipDll.so");
    EXPECT_EQ(hostLibraryName("UnzDll.DLL"), "libUnzDll.so");
    EXPECT_EQ(hostLibraryName("z"), "libz.so");
#endif
}

TEST(DynamicLibrary, LoadsTheOneBesideTheExecutableAndFindsItsEntries)
{
    const DynamicLibrary library("QvnProbe.dll");
    ASSERT_TRUE(library.isLoaded()) << library.loadError();
    EXPECT_TRUE(library.loadError().empty());
    using Answer = int (*)();
    const auto answer = reinterpret_cast<Answer>(library.symbol("qvnProbeAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 160);
    EXPECT_EQ(library.symbol("noSuchEntry"), nullptr);
}

#ifndef _WIN32
TEST(DynamicLibrary, LoadsTheOneInTheProgramsOwnLibraryFolder)
{
    // Built into lib/qvnlink beside the executable's bin/, where an
    // installation keeps the engine libraries; on no other path.
    const DynamicLibrary library("QvnInstalledProbe.dll");
    ASSERT_TRUE(library.isLoaded()) << library.loadError();
    using Answer = int (*)();
    const auto answer = reinterpret_cast<Answer>(library.symbol("qvnProbeAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 160);
}
#endif

TEST(DynamicLibrary, FallsBackToTheSystemPath)
{
#ifdef _WIN32
    // bcrypt.dll lies in the system's folder only.
    const DynamicLibrary library("bcrypt.dll");
#else
    // No libdeflate.so lies beside the executable; the system's path has it on every
    // machine that builds qvnlink, since the engines link libdeflate and the build's
    // dependencies include its development package with that plain name.
    const DynamicLibrary library("deflate.dll");
#endif
    EXPECT_TRUE(library.isLoaded()) << library.loadError();

    const DynamicLibrary missing("NoSuchLibrary.dll");
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_NE(missing.loadError().find(hostLibraryName("NoSuchLibrary.dll")), std::string::npos) << missing.loadError();
}

TEST(DynamicLibrary, MovesItsHandle)
{
    DynamicLibrary first("QvnProbe.dll");
    DynamicLibrary second(std::move(first));
    EXPECT_TRUE(second.isLoaded());
    EXPECT_FALSE(first.isLoaded()); // NOLINT(bugprone-use-after-move): moved-from state is defined
    first = std::move(second);
    EXPECT_TRUE(first.isLoaded());
}

} // namespace
} // namespace qvn::platform
