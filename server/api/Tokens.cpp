/*
 * Draws random bytes from the kernel, spells them in a URL-safe alphabet and hashes text to hex.
 * NewToken chains the first two steps, and TokenShaped tests for the length and characters that
 * chain yields, so a change to the size or the alphabet concerns both. No state is kept between
 * calls, and a failing random source or digest ends in an exception.
 */
#include "server/api/Tokens.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace tokens {

namespace {
constexpr size_t TOKEN_BYTES = 32;
constexpr const char* ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
} // namespace

std::string RandomBytes(size_t count) {
    std::string bytes(count, '\0');
    size_t filled = 0;
    while (filled < count) {
        const ssize_t got = getrandom(bytes.data() + filled, count - filled, 0);
        // A signal can interrupt the call before it gives anything, so that case tries again; a
        // short read just moves filled on.
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("getrandom failed");
        }
        filled += static_cast<size_t>(got);
    }
    return bytes;
}

std::string Base64Url(const std::string& bytes) {
    std::string text;
    uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : bytes) {
        bits = (bits << 8) | c;
        count += 8;
        while (count >= 6) {
            count -= 6;
            text += ALPHABET[(bits >> count) & 63];
        }
    }
    // Left-over bits are padded with zeros on the right: 32 bytes are 256 bits, 42 characters take
    // 252, and the last 4 shift up by 2 to make the 43rd.
    if (count > 0) text += ALPHABET[(bits << (6 - count)) & 63];
    return text;
}

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    static const char DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += DIGITS[digest[i] >> 4];
        hex += DIGITS[digest[i] & 15];
    }
    return hex;
}

std::string NewToken() {
    return Base64Url(RandomBytes(TOKEN_BYTES));
}

bool TokenShaped(const std::string& token) {
    // Division rounded up: (32 * 8 + 5) / 6 = 43.
    if (token.size() != (TOKEN_BYTES * 8 + 5) / 6) return false;
    for (char c : token) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letter && c != '-' && c != '_') return false;
    }
    return true;
}

} // namespace tokens
