/*
 * Seals short secrets into self-contained blobs with OpenSSL's ChaCha20-Poly1305, opens them
 * again, and converts bytes to and from hexadecimal text. Sealing goes through ReadOrMakeKey and
 * may create or replace the key file, while opening goes through ReadKey alone and leaves that
 * file as it is. Both directions must be given the same key path and label. Results are built in
 * local strings and handed to the caller only on success, so a failed call leaves the output
 * argument unchanged.
 */
#include "platform/protect.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "platform/paths.h"

namespace {
constexpr char kMagic[4] = {'V', 'D', 'P', '1'};
constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
// Limits the clear text when sealing and so bounds the blob size accepted when opening.
constexpr size_t kMaxSecretBytes = 4096;

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Reads the key; the file must be a regular file of exactly 32 bytes that only
// its owner can read or write.
bool ReadKey(const std::string& keyPath, unsigned char key[kKeyBytes]) {
    // O_NOFOLLOW refuses a symbolic link as the last path component. The checks below use the open
    // descriptor, so they describe the same file that is read, even if the path is replaced
    // meanwhile.
    int fd = ::open(keyPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st;
    // The mask 077 covers all group and other permission bits: 0600 passes, while 0640 leaves 040
    // and fails.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              (st.st_mode & 077) == 0 && st.st_size == static_cast<off_t>(kKeyBytes);
    size_t done = 0;
    // A read may return fewer bytes than asked for, so it continues until the key is full. End of
    // file or an error fails the whole read.
    while (ok && done < kKeyBytes) {
        ssize_t n = ::read(fd, key + done, kKeyBytes - done);
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    ::close(fd);
    return ok;
}

bool ReadOrMakeKey(const std::string& keyPath, unsigned char key[kKeyBytes]) {
    if (ReadKey(keyPath, key)) return true;
    // A key file that others could read (or that is damaged) is replaced: what
    // it sealed is lost, which only means the secret must be entered again.
    // The player is told once for each key file; a key made for the first time
    // is no news.
    struct stat st;
    static std::set<std::string> told;
    // A missing file fails lstat and gives no message. The path is added to the set only when
    // something exists there, so a first-time key does not use up the one message.
    if (::lstat(keyPath.c_str(), &st) == 0 && told.insert(keyPath).second) {
        std::fprintf(stderr,
                     "The key file %s was damaged or open to other users; a new one was made. What it sealed "
                     "(the stored lobby password) is lost and must be entered again.\n",
                     keyPath.c_str());
    }
    if (RAND_bytes(key, static_cast<int>(kKeyBytes)) != 1) return false;
    std::string data(reinterpret_cast<const char*>(key), kKeyBytes);
    bool ok = WriteFileAtomically(keyPath, data, 0600);
    OPENSSL_cleanse(data.data(), data.size());
    // Reading the file back applies the same checks a later run will apply, and makes the key in
    // use the one on disk, even if another process has just put its own there.
    return ok && ReadKey(keyPath, key);
}
}  // namespace

bool ProtectData(const std::string& keyPath, const std::string& label, const std::string& plain,
                 std::string* blob) {
    if (plain.size() > kMaxSecretBytes) return false;
    unsigned char key[kKeyBytes];
    if (!ReadOrMakeKey(keyPath, key)) return false;
    unsigned char nonce[kNonceBytes];
    // A nonce must not repeat under one key, so each call draws a new one. Sealing the same text
    // twice therefore gives different blobs.
    bool ok = RAND_bytes(nonce, sizeof nonce) == 1;
    std::string out(kMagic, sizeof kMagic);
    out.append(reinterpret_cast<const char*>(nonce), sizeof nonce);
    // The buffer has room for the tag directly behind the cipher text, which is as long as the
    // clear text. A 10-byte secret gives 4 + 12 + 10 + 16 = 42 bytes in the finished blob.
    std::string cipher(plain.size() + kTagBytes, '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    auto* c = reinterpret_cast<unsigned char*>(cipher.data());
    // The order is fixed by the cipher interface: key and nonce, then the label with a null output
    // so that it is authenticated but not stored, then the text, and the tag only after the final
    // call. The chain stops at the first failure.
    ok = ok && ctx && EVP_EncryptInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, key, nonce) == 1 &&
         EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(label.data()),
                           static_cast<int>(label.size())) == 1 &&
         EVP_EncryptUpdate(ctx.get(), c, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                           static_cast<int>(plain.size())) == 1 &&
         EVP_EncryptFinal_ex(ctx.get(), c + len, &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, kTagBytes, c + plain.size()) == 1;
    OPENSSL_cleanse(key, sizeof key);
    if (!ok) return false;
    *blob = out + cipher;
    return true;
}

bool UnprotectData(const std::string& keyPath, const std::string& label, const std::string& blob,
                   std::string* plain) {
    const size_t head = sizeof kMagic + kNonceBytes;
    // The fixed parts take 32 bytes, so valid sizes run from 32 (an empty secret) to 4128. This
    // check also keeps the subtraction for textBytes from wrapping below zero.
    if (blob.size() < head + kTagBytes || blob.size() > head + kTagBytes + kMaxSecretBytes) return false;
    if (std::memcmp(blob.data(), kMagic, sizeof kMagic) != 0) return false;
    unsigned char key[kKeyBytes];
    if (!ReadKey(keyPath, key)) return false;
    const auto* nonce = reinterpret_cast<const unsigned char*>(blob.data() + sizeof kMagic);
    const size_t textBytes = blob.size() - head - kTagBytes;
    const auto* text = reinterpret_cast<const unsigned char*>(blob.data() + head);
    unsigned char tag[kTagBytes];
    std::memcpy(tag, blob.data() + head + textBytes, kTagBytes);
    std::string out(textBytes, '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // Decrypted bytes are provisional until the final call has compared the tag, which must be set
    // before it. A changed text, nonce, label or key shows up only there, as a failure.
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, key, nonce) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(label.data()),
                                static_cast<int>(label.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), o, &len, text, static_cast<int>(textBytes)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, kTagBytes, tag) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), o + len, &len) == 1;
    OPENSSL_cleanse(key, sizeof key);
    if (!ok) {
        // Text that failed authentication is wiped and not handed out.
        OPENSSL_cleanse(out.data(), out.size());
        return false;
    }
    *plain = std::move(out);
    return true;
}

std::string HexEncode(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes are taken as unsigned so that values from 0x80 up do not become negative indexes.
    // For example, 0x3F gives digits 3 and 15, written "3f".
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

bool HexDecode(const std::string& hex, std::string* bytes) {
    // An even length guarantees that hex[i + 1] exists in the loop. An empty string passes and
    // decodes to no bytes.
    if (hex.size() % 2 != 0) return false;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // For example, "a7" gives 10 * 16 + 7 = 167.
        out += static_cast<char>(hi * 16 + lo);
    }
    *bytes = std::move(out);
    return true;
}
