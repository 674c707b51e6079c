// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Turning the UTF-8 of a file into the UTF-16 rows hold. Most cells are short and plain ASCII,
// so plain runs are widened whole words at a time. Each function comes in two forms: with
// SSE2 (every x86-64 processor has it) and a portable one; `kVector` picks the form, and the
// tests run both on every machine that has both.

#include <QChar>
#include <QtGlobal>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace catalog::widening {

#if defined(__SSE2__)
inline constexpr bool kHaveVector = true;
#else
inline constexpr bool kHaveVector = false;
#endif

template <typename Word> Word loadWord(const unsigned char* in) {
    Word word;
    std::memcpy(&word, in, sizeof word);
    return word;
}

// Each function is forced inline: the reader calls them once a cell, and a call apiece cost
// a read of 20,000 records 1.2 % more instructions.

// Eight plain ASCII bytes as eight UTF-16 units.
template <bool kVector> Q_ALWAYS_INLINE void widen8(const unsigned char* in, char16_t* out) {
#if defined(__SSE2__)
    if constexpr (kVector) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_unpacklo_epi8(_mm_cvtsi64_si128(qint64(loadWord<std::uint64_t>(in))),
                                           _mm_setzero_si128()));
        return;
    }
#endif
    for (int i = 0; i < 8; ++i)
        out[i] = in[i];
}

// A text of up to sixteen bytes moved in two overlapping words, or reported as not plain
// (or longer), in which case nothing is written.
template <bool kVector = kHaveVector>
Q_ALWAYS_INLINE bool widenShortAscii(const unsigned char* in, qsizetype size, char16_t* out) {
    if (size >= 8 && size <= 16) {
        const auto first = loadWord<std::uint64_t>(in);
        const auto last = loadWord<std::uint64_t>(in + size - 8);
        if (((first | last) & 0x8080808080808080ULL) != 0)
            return false;
        widen8<kVector>(in, out);
        widen8<kVector>(in + size - 8, out + size - 8);
        return true;
    }
    if (size >= 4 && size < 8) {
        const auto first = loadWord<std::uint32_t>(in);
        const auto last = loadWord<std::uint32_t>(in + size - 4);
        if (((first | last) & 0x80808080U) != 0)
            return false;
        for (qsizetype i = 0; i < 4; ++i) {
            out[i] = in[i];
            out[size - 4 + i] = in[size - 4 + i];
        }
        return true;
    }
    if (size < 4) {
        for (qsizetype i = 0; i < size; ++i) {
            if (in[i] >= 0x80)
                return false;
        }
        for (qsizetype i = 0; i < size; ++i)
            out[i] = in[i];
        return true;
    }
    return false;
}

// Widens the plain ASCII from `in` on, sixteen bytes at a time while it lasts; where it stops.
template <bool kVector = kHaveVector>
Q_ALWAYS_INLINE const unsigned char* widenAsciiRun(const unsigned char* in,
                                                   const unsigned char* end, char16_t*& out) {
    while (end - in >= 16) {
#if defined(__SSE2__)
        if constexpr (kVector) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            if (_mm_movemask_epi8(bytes) != 0)
                break;
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
            in += 16;
            out += 16;
            continue;
        }
#endif
        if (((loadWord<std::uint64_t>(in) | loadWord<std::uint64_t>(in + 8)) &
             0x8080808080808080ULL) != 0)
            break;
        widen8<kVector>(in, out);
        widen8<kVector>(in + 8, out + 8);
        in += 16;
        out += 16;
    }
    return in;
}

// Decodes `size` bytes of well-formed UTF-8 into `out`, which has room for `size` units (a
// byte never makes more than one UTF-16 unit; four bytes make two); the end of what it wrote.
template <bool kVector = kHaveVector>
Q_ALWAYS_INLINE char16_t* widenUtf8(const unsigned char* in, qsizetype size, char16_t* out) {
    if (widenShortAscii<kVector>(in, size, out))
        return out + size;
    const unsigned char* const end = in + size;
    while (in != end) {
        in = widenAsciiRun<kVector>(in, end, out);
        if (in == end)
            break;
        const unsigned lead = *in;
        if (lead < 0x80) {
            *out++ = static_cast<char16_t>(lead);
            ++in;
        } else if (lead < 0xE0) {
            *out++ = static_cast<char16_t>(((lead & 0x1FU) << 6) | (in[1] & 0x3FU));
            in += 2;
        } else if (lead < 0xF0) {
            *out++ = static_cast<char16_t>(((lead & 0x0FU) << 12) | ((in[1] & 0x3FU) << 6) |
                                           (in[2] & 0x3FU));
            in += 3;
        } else {
            const char32_t code = ((lead & 0x07U) << 18) | ((in[1] & 0x3FU) << 12) |
                                  ((in[2] & 0x3FU) << 6) | (in[3] & 0x3FU);
            *out++ = QChar::highSurrogate(code);
            *out++ = QChar::lowSurrogate(code);
            in += 4;
        }
    }
    return out;
}

} // namespace catalog::widening
