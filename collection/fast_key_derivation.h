#pragma once
// Opening the collection is mostly SQLCipher deriving the page key from the
// passphrase: PBKDF2-HMAC-SHA1, 64,000 rounds for each of the two 20-byte
// blocks of a 32-byte key. SQLCipher 3 leaves that to OpenSSL's generic
// PBKDF2, which sets up a fresh HMAC for every round; that set-up costs more
// than the two SHA-1 blocks a round needs, and the two output blocks are
// worked out one after the other although they do not depend on each other.
//
// installFastKeyDerivation() gives SQLCipher a key derivation that computes
// the same bytes with each round reduced to its two SHA-1 blocks, and, on CPUs
// with the SHA extensions, both output blocks at once. The passphrase, the key
// it yields, sqlite3_key and the file format are unchanged: the sqlcipher
// command line and any other reader open the same files as before.

#include <span>
#include <vector>

namespace collection {

// Installs it for the whole process, once; later calls only answer. False
// (and nothing changed) where the SQLCipher at hand is not the major version
// whose provider interface this code was written against.
bool installFastKeyDerivation();
// Whether connections keyed from now on derive their key here.
bool fastKeyDerivationInUse();

// The ways SHA-1 blocks can be computed here.
enum class Sha1Blocks {
    OpenSsl,       // OpenSSL's block function: any CPU
    ShaExtensions, // x86 SHA extensions, two blocks interleaved
};

// The ways this CPU can run; the fastest last.
std::vector<Sha1Blocks> runnableSha1Blocks();

// PBKDF2 with HMAC-SHA1 (RFC 8018): the same bytes as OpenSSL's
// PKCS5_PBKDF2_HMAC_SHA1 for any password, salt and key length. Fewer than
// one round count as one. The first form uses the fastest way this CPU runs.
void pbkdf2HmacSha1(std::span<const unsigned char> password, std::span<const unsigned char> salt, int rounds,
                    std::span<unsigned char> key);
void pbkdf2HmacSha1(std::span<const unsigned char> password, std::span<const unsigned char> salt, int rounds,
                    std::span<unsigned char> key, Sha1Blocks way);

} // namespace collection
