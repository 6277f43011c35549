#include "collection/fast_key_derivation.h"

#include <sqlite3.h>

// SHA1_Transform, one block from a given state, is the only way into
// OpenSSL's SHA-1 code (SHA extensions or SIMD, chosen for the CPU) without a
// context's set-up per call; OpenSSL 3 merely marks it as old.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VENNALI_SHA_EXTENSIONS 1
#include <cpuid.h>
#include <immintrin.h>
#endif

// SQLCipher 3's crypto provider: a table of functions the library copies into
// each connection when it is keyed, and the calls it offers to change that
// table. The layout is SQLCipher 3's; installFastKeyDerivation() checks the
// library's major version before it touches one.
extern "C" {
struct sqlcipher_provider
{
    int (*activate)(void *ctx);
    int (*deactivate)(void *ctx);
    const char *(*get_provider_name)(void *ctx);
    int (*add_random)(void *ctx, void *buffer, int length);
    int (*random)(void *ctx, void *buffer, int length);
    int (*hmac)(void *ctx, unsigned char *hmac_key, int key_sz, unsigned char *in, int in_sz, unsigned char *in2,
                int in2_sz, unsigned char *out);
    int (*kdf)(void *ctx, const unsigned char *pass, int pass_sz, unsigned char *salt, int salt_sz, int workfactor,
               int key_sz, unsigned char *key);
    int (*cipher)(void *ctx, int mode, unsigned char *key, int key_sz, unsigned char *iv, unsigned char *in, int in_sz,
                  unsigned char *out);
    int (*set_cipher)(void *ctx, const char *cipher_name);
    const char *(*get_cipher)(void *ctx);
    int (*get_key_sz)(void *ctx);
    int (*get_iv_sz)(void *ctx);
    int (*get_block_sz)(void *ctx);
    int (*get_hmac_sz)(void *ctx);
    int (*ctx_copy)(void *target_ctx, void *source_ctx);
    int (*ctx_cmp)(void *c1, void *c2);
    int (*ctx_init)(void **ctx);
    int (*ctx_free)(void **ctx);
    int (*fips_status)(void *ctx);
    const char *(*get_provider_version)(void *ctx);
};
void sqlcipher_activate(void);
sqlcipher_provider *sqlcipher_get_provider(void);
int sqlcipher_register_provider(sqlcipher_provider *provider);
void *sqlcipher_malloc(int size);
}

namespace collection {

namespace {

constexpr std::size_t kBlockBytes = 64;
constexpr std::size_t kDigestBytes = 20;
// Every round hashes a 20-byte message after the 64-byte key block.
constexpr std::uint32_t kRoundMessageBits = (kBlockBytes + kDigestBytes) * 8;

// A SHA-1 state or digest as five words.
using Words = std::array<std::uint32_t, 5>;

void storeBigEndian(std::uint32_t word, unsigned char *to)
{
    to[0] = static_cast<unsigned char>(word >> 24);
    to[1] = static_cast<unsigned char>(word >> 16);
    to[2] = static_cast<unsigned char>(word >> 8);
    to[3] = static_cast<unsigned char>(word);
}

std::uint32_t loadBigEndian(const unsigned char *from)
{
    return std::uint32_t(from[0]) << 24 | std::uint32_t(from[1]) << 16 | std::uint32_t(from[2]) << 8 | from[3];
}

Words wordsOf(const SHA_CTX &context)
{
    return {context.h0, context.h1, context.h2, context.h3, context.h4};
}

// HMAC-SHA1 of one password: the states after its inner and outer key
// blocks, from which every message costs only its own blocks.
class HmacSha1
{
public:
    explicit HmacSha1(std::span<const unsigned char> key)
    {
        std::array<unsigned char, kBlockBytes> padded{};
        if (key.size() > kBlockBytes)
            SHA1(key.data(), key.size(), padded.data());
        else
            std::copy(key.begin(), key.end(), padded.begin());
        absorbPad(m_inner, padded, 0x36);
        absorbPad(m_outer, padded, 0x5c);
        OPENSSL_cleanse(padded.data(), padded.size());
    }
    ~HmacSha1()
    {
        OPENSSL_cleanse(&m_inner, sizeof m_inner);
        OPENSSL_cleanse(&m_outer, sizeof m_outer);
    }
    HmacSha1(const HmacSha1 &) = delete;
    HmacSha1 &operator=(const HmacSha1 &) = delete;

    Words mac(std::span<const unsigned char> first, std::span<const unsigned char> second) const
    {
        SHA_CTX context = m_inner;
        SHA1_Update(&context, first.data(), first.size());
        SHA1_Update(&context, second.data(), second.size());
        unsigned char digest[kDigestBytes];
        SHA1_Final(digest, &context);
        context = m_outer;
        SHA1_Update(&context, digest, sizeof digest);
        SHA1_Final(digest, &context);
        Words words;
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = loadBigEndian(digest + 4 * i);
        OPENSSL_cleanse(digest, sizeof digest);
        OPENSSL_cleanse(&context, sizeof context);
        return words;
    }

    Words innerState() const { return wordsOf(m_inner); }
    Words outerState() const { return wordsOf(m_outer); }

private:
    static void absorbPad(SHA_CTX &context, const std::array<unsigned char, kBlockBytes> &key, unsigned char pad)
    {
        std::array<unsigned char, kBlockBytes> block;
        for (std::size_t i = 0; i < kBlockBytes; ++i)
            block[i] = key[i] ^ pad;
        SHA1_Init(&context);
        SHA1_Update(&context, block.data(), block.size());
        OPENSSL_cleanse(block.data(), block.size());
    }

    SHA_CTX m_inner;
    SHA_CTX m_outer;
};

// The rounds after the first, through OpenSSL's block function: one block for
// the inner hash, one for the outer, padding fixed.
class OpenSslRounds
{
public:
    explicit OpenSslRounds(const HmacSha1 &hmac)
        : m_inner(hmac.innerState())
        , m_outer(hmac.outerState())
    {
        for (auto *block : {m_innerBlock.data(), m_outerBlock.data()}) {
            block[kDigestBytes] = 0x80;
            storeBigEndian(kRoundMessageBits, block + kBlockBytes - 4);
        }
    }
    ~OpenSslRounds()
    {
        OPENSSL_cleanse(m_innerBlock.data(), m_innerBlock.size());
        OPENSSL_cleanse(m_outerBlock.data(), m_outerBlock.size());
        OPENSSL_cleanse(&m_work, sizeof m_work);
    }
    OpenSslRounds(const OpenSslRounds &) = delete;
    OpenSslRounds &operator=(const OpenSslRounds &) = delete;

    // The sum of `rounds` - 1 more rounds after `first`, plus `first`.
    Words run(Words first, int rounds)
    {
        Words u = first;
        Words sum = first;
        for (int round = 1; round < rounds; ++round) {
            for (std::size_t i = 0; i < u.size(); ++i)
                storeBigEndian(u[i], m_innerBlock.data() + 4 * i);
            const Words inner = compress(m_inner, m_innerBlock.data());
            for (std::size_t i = 0; i < inner.size(); ++i)
                storeBigEndian(inner[i], m_outerBlock.data() + 4 * i);
            u = compress(m_outer, m_outerBlock.data());
            for (std::size_t i = 0; i < sum.size(); ++i)
                sum[i] ^= u[i];
        }
        OPENSSL_cleanse(u.data(), sizeof u);
        return sum;
    }

private:
    Words compress(const Words &from, const unsigned char *block)
    {
        m_work.h0 = from[0];
        m_work.h1 = from[1];
        m_work.h2 = from[2];
        m_work.h3 = from[3];
        m_work.h4 = from[4];
        SHA1_Transform(&m_work, block);
        return wordsOf(m_work);
    }

    Words m_inner;
    Words m_outer;
    SHA_CTX m_work{};
    std::array<unsigned char, kBlockBytes> m_innerBlock{};
    std::array<unsigned char, kBlockBytes> m_outerBlock{};
};

#ifdef VENNALI_SHA_EXTENSIONS

#define VENNALI_SHA_TARGET __attribute__((target("sha,sse4.1")))

bool cpuHasShaExtensions()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    const bool ssse3 = ecx & bit_SSSE3;
    const bool sse41 = ecx & bit_SSE4_1;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        return false;
    return ssse3 && sse41 && (ebx & bit_SHA);
}

// A SHA-1 state as the instructions hold it: A B C D in the lanes 3 to 0 of
// one register, E in lane 3 of another with the other lanes zero. A round's
// digest in this form is also the first 20 bytes of the next round's block.
struct LaneState
{
    __m128i abcd;
    __m128i e;
};

VENNALI_SHA_TARGET LaneState laneStateOf(const Words &words)
{
    return {_mm_set_epi32(int(words[0]), int(words[1]), int(words[2]), int(words[3])),
            _mm_set_epi32(int(words[4]), 0, 0, 0)};
}

VENNALI_SHA_TARGET Words wordsOf(const LaneState &state)
{
    alignas(16) std::uint32_t abcd[4];
    alignas(16) std::uint32_t e[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(abcd), state.abcd);
    _mm_store_si128(reinterpret_cast<__m128i *>(e), state.e);
    return {abcd[3], abcd[2], abcd[1], abcd[0], e[3]};
}

// One block in flight: the state being updated, the one before the last
// four rounds (for E), and the message schedule's last sixteen words.
struct Lane
{
    __m128i abcd;
    __m128i previous;
    __m128i e0;
    __m128i schedule[4];
};

template <int Group>
VENNALI_SHA_TARGET inline __attribute__((always_inline)) void fourRounds(Lane &lane)
{
    __m128i &words = lane.schedule[Group % 4];
    if constexpr (Group >= 4)
        words = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(words, lane.schedule[(Group + 1) % 4]),
                                                 lane.schedule[(Group + 2) % 4]),
                                   lane.schedule[(Group + 3) % 4]);
    __m128i e;
    if constexpr (Group == 0)
        e = _mm_add_epi32(lane.e0, words);
    else
        e = _mm_sha1nexte_epu32(lane.previous, words);
    lane.previous = lane.abcd;
    lane.abcd = _mm_sha1rnds4_epu32(lane.abcd, e, Group / 5);
}

template <std::size_t... Group>
VENNALI_SHA_TARGET inline __attribute__((always_inline)) void allRounds(Lane &first, Lane &second,
                                                                        std::index_sequence<Group...>)
{
    // Two independent blocks step by step: each instruction waits on its own
    // lane's last one, so the other lane fills the wait.
    ((fourRounds<int(Group)>(first), fourRounds<int(Group)>(second)), ...);
}

// The padded block of a round's 20-byte message, given as a state.
VENNALI_SHA_TARGET Lane roundBlock(const LaneState &from, const LaneState &message)
{
    const __m128i endMarker = _mm_set_epi32(0, int(0x80000000u), 0, 0);
    return {from.abcd,
            from.abcd,
            from.e,
            {message.abcd, _mm_or_si128(message.e, endMarker), _mm_setzero_si128(),
             _mm_set_epi32(0, 0, 0, int(kRoundMessageBits))}};
}

VENNALI_SHA_TARGET void compressPair(const LaneState &from, LaneState &first, LaneState &second)
{
    Lane a = roundBlock(from, first);
    Lane b = roundBlock(from, second);
    allRounds(a, b, std::make_index_sequence<20>());
    first = {_mm_add_epi32(a.abcd, from.abcd), _mm_sha1nexte_epu32(a.previous, from.e)};
    second = {_mm_add_epi32(b.abcd, from.abcd), _mm_sha1nexte_epu32(b.previous, from.e)};
}

// The rounds after the first for two output blocks at once.
VENNALI_SHA_TARGET std::pair<Words, Words> shaExtensionRounds(const HmacSha1 &hmac, const Words &firstA,
                                                              const Words &firstB, int rounds)
{
    const LaneState inner = laneStateOf(hmac.innerState());
    const LaneState outer = laneStateOf(hmac.outerState());
    LaneState a = laneStateOf(firstA);
    LaneState b = laneStateOf(firstB);
    LaneState sumA = a;
    LaneState sumB = b;
    for (int round = 1; round < rounds; ++round) {
        compressPair(inner, a, b);
        compressPair(outer, a, b);
        sumA = {_mm_xor_si128(sumA.abcd, a.abcd), _mm_xor_si128(sumA.e, a.e)};
        sumB = {_mm_xor_si128(sumB.abcd, b.abcd), _mm_xor_si128(sumB.e, b.e)};
    }
    return {wordsOf(sumA), wordsOf(sumB)};
}

#endif

void putBlock(const Words &sum, std::span<unsigned char> key, std::size_t offset)
{
    unsigned char bytes[kDigestBytes];
    for (std::size_t i = 0; i < sum.size(); ++i)
        storeBigEndian(sum[i], bytes + 4 * i);
    std::copy_n(bytes, std::min(kDigestBytes, key.size() - offset), key.begin() + std::ptrdiff_t(offset));
    OPENSSL_cleanse(bytes, sizeof bytes);
}

Words firstRound(const HmacSha1 &hmac, std::span<const unsigned char> salt, std::size_t blockIndex)
{
    unsigned char number[4];
    storeBigEndian(std::uint32_t(blockIndex + 1), number);
    return hmac.mac(salt, number);
}

// SQLCipher's own key derivation, for what the one below leaves to it.
int (*originalDeriveKey)(void *, const unsigned char *, int, unsigned char *, int, int, int, unsigned char *) = nullptr;

int deriveKey(void *context, const unsigned char *pass, int passBytes, unsigned char *salt, int saltBytes, int rounds,
              int keyBytes, unsigned char *key)
{
    if (passBytes < 0 || saltBytes < 0 || rounds < 1 || keyBytes < 1)
        return originalDeriveKey(context, pass, passBytes, salt, saltBytes, rounds, keyBytes, key);
    pbkdf2HmacSha1({pass, std::size_t(passBytes)}, {salt, std::size_t(saltBytes)}, rounds,
                   {key, std::size_t(keyBytes)});
    return SQLITE_OK;
}

bool isSqlcipher3()
{
    sqlite3 *db = nullptr;
    bool three = false;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "pragma cipher_version", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            const auto *version = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            three = version && std::strncmp(version, "3.", 2) == 0;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return three;
}

bool install()
{
    if (!isSqlcipher3())
        return false;
    // The library frees its provider when its last keyed connection closes
    // and makes a new one at the next; an activation of our own, never given
    // back, keeps this one for the life of the process.
    sqlcipher_activate();
    const sqlcipher_provider *current = sqlcipher_get_provider();
    if (!current || !current->kdf)
        return false;
    auto *replacement = static_cast<sqlcipher_provider *>(sqlcipher_malloc(int(sizeof(sqlcipher_provider))));
    if (!replacement)
        return false;
    *replacement = *current;
    originalDeriveKey = current->kdf;
    replacement->kdf = deriveKey;
    // The library owns the table from here on, and frees the one it had.
    return sqlcipher_register_provider(replacement) == SQLITE_OK;
}

} // namespace

std::vector<Sha1Blocks> runnableSha1Blocks()
{
    std::vector<Sha1Blocks> ways{Sha1Blocks::OpenSsl};
#ifdef VENNALI_SHA_EXTENSIONS
    if (cpuHasShaExtensions())
        ways.push_back(Sha1Blocks::ShaExtensions);
#endif
    return ways;
}

void pbkdf2HmacSha1(std::span<const unsigned char> password, std::span<const unsigned char> salt, int rounds,
                    std::span<unsigned char> key, Sha1Blocks way)
{
    const HmacSha1 hmac(password);
    const std::size_t blocks = (key.size() + kDigestBytes - 1) / kDigestBytes;
#ifdef VENNALI_SHA_EXTENSIONS
    if (way == Sha1Blocks::ShaExtensions) {
        // Blocks in pairs; an odd last one is paired with itself.
        for (std::size_t block = 0; block < blocks; block += 2) {
            const Words firstA = firstRound(hmac, salt, block);
            const Words firstB = block + 1 < blocks ? firstRound(hmac, salt, block + 1) : firstA;
            auto [sumA, sumB] = shaExtensionRounds(hmac, firstA, firstB, rounds);
            putBlock(sumA, key, block * kDigestBytes);
            if (block + 1 < blocks)
                putBlock(sumB, key, (block + 1) * kDigestBytes);
            OPENSSL_cleanse(sumA.data(), sizeof sumA);
            OPENSSL_cleanse(sumB.data(), sizeof sumB);
        }
        return;
    }
#endif
    (void)way;
    OpenSslRounds openSsl(hmac);
    for (std::size_t block = 0; block < blocks; ++block) {
        Words sum = openSsl.run(firstRound(hmac, salt, block), rounds);
        putBlock(sum, key, block * kDigestBytes);
        OPENSSL_cleanse(sum.data(), sizeof sum);
    }
}

void pbkdf2HmacSha1(std::span<const unsigned char> password, std::span<const unsigned char> salt, int rounds,
                    std::span<unsigned char> key)
{
    static const Sha1Blocks fastest = runnableSha1Blocks().back();
    pbkdf2HmacSha1(password, salt, rounds, key, fastest);
}

bool installFastKeyDerivation()
{
    static const bool installed = install();
    return installed;
}

bool fastKeyDerivationInUse()
{
    const sqlcipher_provider *current = isSqlcipher3() ? sqlcipher_get_provider() : nullptr;
    return current && current->kdf == deriveKey;
}

} // namespace collection
