#pragma once

#include <cstddef>
#include <string>

// Secrets handed to clients (device tokens, link codes) and how the store knows them: by their
// SHA-256 only, so a copy of the database holds nothing a client could present.
namespace tokens {

// Bytes from the kernel's random source (getrandom); throws when it fails.
std::string RandomBytes(size_t count);
// Base64url without padding.
std::string Base64Url(const std::string& bytes);
// The lower-case hex SHA-256 of the text.
std::string Sha256Hex(const std::string& text);
// A device token: 32 random bytes in base64url (43 characters).
std::string NewToken();
// Whether a presented token has the shape NewToken gives (checked before any lookup).
bool TokenShaped(const std::string& token);

} // namespace tokens
