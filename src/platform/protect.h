#pragma once
// Per-user protection of stored secrets (the lobby password).
//
// A secret is sealed with ChaCha20-Poly1305 under a random 256-bit key kept in
// a key file of its own (mode 0600, made on first use, replaced when it is
// damaged or readable by others) beside the data it protects. The sealed blob is: "VDP1", a 12-byte random nonce, the cipher
// text, the 16-byte tag; the label (the value's name) is authenticated with it,
// so a blob moved to another name does not open. Only the key file's owner can
// open blobs; the clear text never reaches a file.
#include <string>

// Seals `plain`. False when no usable key file can be read or made.
bool ProtectData(const std::string& keyPath, const std::string& label, const std::string& plain,
                 std::string* blob);

// Opens a blob. False for a damaged or foreign blob, a wrong label, or a
// missing or unreadable key file (a missing key file is not created).
bool UnprotectData(const std::string& keyPath, const std::string& label, const std::string& blob,
                   std::string* plain);

// Lower-case hexadecimal and back (false for odd length or other characters).
std::string HexEncode(const std::string& bytes);
bool HexDecode(const std::string& hex, std::string* bytes);
