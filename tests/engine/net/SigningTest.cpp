// Signatures of the publisher's web services: digests against published test vectors, and the
// token and header forms the services expect.
#include "engine/net/Signing.h"

#include <gtest/gtest.h>

namespace {

using namespace engine::Signing;

TEST(Signing, DigestsMatchPublishedVectors) {
    // HMAC-SHA256: RFC 4231 test case 2. MD5: RFC 1321 suite.
    EXPECT_EQ(ToHex(HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(KeyIdentifier(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(KeyIdentifier("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(HmacSha256("", "").size(), 32u);  // an empty key is legal
}

TEST(Signing, Base64FollowsTheStandardAlphabetAndPadding) {
    // RFC 4648 section 10, plus bytes that use '+' and '/'.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(ToBase64(bytes), text) << text;
}

TEST(Signing, TokenIsBase64OfTheDigestWithoutItsPadding) {
    const std::string token = CreateToken("Jefe", "what do ya want for nothing?");
    EXPECT_EQ(token, "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM");
    EXPECT_EQ(token.size(), 43u);

    EXPECT_TRUE(VerifyToken("Jefe", "what do ya want for nothing?", token));
    const struct {
        const char* secret;
        const char* text;
        std::string token;
    } refused[] = {
        {"Jefe", "what do ya want for nothing?", token + "="},             // padded form
        {"Jefe", "what do ya want for nothing?", "X" + token.substr(1)},  // one character off
        {"jefe", "what do ya want for nothing?", token},                  // other secret
        {"Jefe", "what do ya want for nothing!", token},                  // other text
        {"Jefe", "what do ya want for nothing?", ""},
    };
    for (const auto& r : refused) EXPECT_FALSE(VerifyToken(r.secret, r.text, r.token)) << r.token;
}

TEST(Signing, AuthorizationHasExactlyThreeFields) {
    const std::string value = FormatAuthorization("HMAC", "D41D8CD98F00B204E9800998ECF8427E", "tok");
    EXPECT_EQ(value, "HMAC D41D8CD98F00B204E9800998ECF8427E tok");
    auto parsed = ParseAuthorization(value);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->scheme, "HMAC");
    EXPECT_EQ(parsed->keyId, "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(parsed->token, "tok");

    for (const char* bad : {"", "HMAC", "HMAC key", "HMAC key tok extra", "HMAC  key tok", " HMAC key tok", "HMAC key "}) {
        EXPECT_FALSE(ParseAuthorization(bad)) << '"' << bad << '"';
    }
}

}  // namespace
