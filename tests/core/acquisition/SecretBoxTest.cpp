#include "platform/secret/SecretBox.h"

#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace trendmill {
namespace {

using test::TempDir;

int modeOf(const std::filesystem::path& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

TEST(SecretBox, ProtectsWithAKeyOnlyTheUserCanRead)
{
    TempDir dir;
    const SecretBox box(dir / "Brackfern" / "Proxy.key");
    const std::optional<std::vector<uint8_t>> sealed = box.protect("s3cret password");
    ASSERT_TRUE(sealed);
    EXPECT_EQ(modeOf(box.keyFile()), 0600);
    const std::string bytes(sealed->begin(), sealed->end());
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
    EXPECT_EQ(box.unprotect(*sealed), "s3cret password");
    // Each protection is sealed afresh (a new nonce), under the same key.
    EXPECT_NE(*box.protect("s3cret password"), *sealed);
    EXPECT_EQ(box.unprotect(*box.protect("")), "");
}

TEST(SecretBox, DamagedOrForeignFormsAndKeysGiveNothing)
{
    TempDir dir;
    const SecretBox box(dir / "Proxy.key");
    std::vector<uint8_t> sealed = *box.protect("pw");
    std::vector<uint8_t> flipped = sealed;
    flipped.back() ^= 1;
    EXPECT_FALSE(box.unprotect(flipped));
    EXPECT_FALSE(box.unprotect(std::vector<uint8_t>(sealed.begin(), sealed.begin() + 20)));
    EXPECT_FALSE(box.unprotect(std::vector<uint8_t>{}));
    // Another user's key (here: another key file) cannot open it.
    EXPECT_FALSE(SecretBox(dir / "Other.key").unprotect(sealed));
    // A key file readable by others is made private again before use.
    ::chmod(box.keyFile().c_str(), 0644);
    EXPECT_EQ(box.unprotect(sealed), "pw");
    EXPECT_EQ(modeOf(box.keyFile()), 0600);
    // A key file that is not a key (wrong size, a link) is never used.
    std::ofstream(dir / "Short.key") << "short";
    EXPECT_FALSE(SecretBox(dir / "Short.key").unprotect(sealed));
    std::filesystem::create_symlink(box.keyFile(), dir / "Link.key");
    EXPECT_FALSE(SecretBox(dir / "Link.key").unprotect(sealed));
}

} // namespace
} // namespace trendmill
