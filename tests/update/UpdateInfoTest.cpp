/*
 * Tests for the address helpers: the update file and the installer sit under /Software/ of the
 * server base whether or not it ends in a slash, and percentEncodeSegment leaves only unreserved
 * bytes unencoded.
 */
#include "update/UpdateInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(UpdateAddresses, ServerBaseWithOrWithoutTrailingSlash) {
    EXPECT_EQ(zd::updateFileAddress("https://updates.zonedeck.invalid"),
              "https://updates.zonedeck.invalid/Software/Update.ini");
    EXPECT_EQ(zd::updateFileAddress("https://updates.zonedeck.invalid/"),
              "https://updates.zonedeck.invalid/Software/Update.ini");
    EXPECT_EQ(zd::installerAddress("https://updates.zonedeck.invalid/", "setup2.exe"),
              "https://updates.zonedeck.invalid/Software/setup2.exe");
}

TEST(UpdateAddresses, EveryByteOutsideTheUnreservedSetIsEncoded) {
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    const std::string encoded = zd::percentEncodeSegment(all);
    EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                        "0123456789-._~%"),
              std::string::npos);
    // Over all 256 byte values, the 66 unreserved characters (52 letters, 10 digits and "-._~")
    // stay one byte each and the other 190 become three-byte %XX: 66 + 570 = 636.
    EXPECT_EQ(encoded.size(), 66u + 3u * (256u - 66u));
    // NUL is encoded rather than ending the string, and '/' becomes %2F.
    EXPECT_EQ(zd::percentEncodeSegment(std::string_view("\0/", 2)), "%00%2F");
}

} // namespace
