// UTF-8 <-> UTF-16 as Windows converts with CP_UTF8 and flags 0: malformed input is not an error
// but becomes U+FFFD, one for each maximal ill-formed subsequence (UTF-8) or lone surrogate
// (UTF-16).

#include "platform/posix/last_error.h"

#include <errno.h>
#include <string.h>

namespace {

const char32_t replacement = 0xFFFD;

// Decodes one code point at text[i], advancing i past it.
char32_t decodeUtf8(const unsigned char* text, int length, int& i) {
    // The caller guarantees i < length. The lead byte is consumed at once, so even a malformed
    // byte moves the caller's loop forward.
    unsigned char lead = text[i++];
    if (lead < 0x80) {
        return lead;
    }
    int continuation;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    // C0 and C1 could only start overlong forms of ASCII, so they fall through to the replacement,
    // as do stray continuation bytes and F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) {
            low = 0xA0; // no overlong forms
        } else if (lead == 0xED) {
            high = 0x9F; // no surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        value = lead & 0x07;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F; // nothing above U+10FFFF
        }
    } else {
        return replacement;
    }
    for (int k = 0; k < continuation; ++k) {
        // The text ends inside a sequence: the bytes read so far become a single U+FFFD.
        if (i >= length) {
            return replacement;
        }
        unsigned char next = text[i];
        unsigned char lo = k == 0 ? low : 0x80;
        unsigned char hi = k == 0 ? high : 0xBF;
        // E2 82 41 fails at 41 and yields one U+FFFD; i still points at 41, which then decodes as
        // the letter A.
        if (next < lo || next > hi) {
            return replacement; // the offending byte starts the next sequence
        }
        // E2 82 AC starts with value 2, which becomes 0x82 and finally 0x20AC.
        value = (value << 6) | (next & 0x3F);
        ++i;
    }
    return value;
}

// Decodes one code point at wide[i], advancing i past it.
char32_t decodeUtf16(const WCHAR* wide, int length, int& i) {
    char32_t unit = wide[i++];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // The length check comes first, so a high surrogate at the very end is replaced without
        // reading beyond the text. A following unit that is no low surrogate is left for the next
        // call.
        if (i < length && wide[i] >= 0xDC00 && wide[i] <= 0xDFFF) {
            char32_t low = wide[i++];
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        return replacement;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        return replacement;
    }
    return unit;
}

// Writes one to four bytes and returns how many; out needs room for four. No surrogate arrives
// here, because decodeUtf16 has already replaced it.
int encodeUtf8(char32_t c, unsigned char* out) {
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

// Writes one or two units and returns how many. U+1F600 less 0x10000 is 0xF600, whose upper ten
// bits 0x3D give D83D and lower ten 0x200 give DE00.
int encodeUtf16(char32_t c, WCHAR* out) {
    if (c < 0x10000) {
        out[0] = static_cast<WCHAR>(c);
        return 1;
    }
    c -= 0x10000;
    out[0] = static_cast<WCHAR>(0xD800 + (c >> 10));
    out[1] = static_cast<WCHAR>(0xDC00 + (c & 0x3FF));
    return 2;
}

int wideLength(const WCHAR* wide) {
    int n = 0;
    while (wide[n] != 0) {
        ++n;
    }
    return n;
}

} // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, WCHAR* wide,
                        int wideCapacity) {
    // A null output is accepted only with capacity 0, which asks for the count alone.
    if (codePage != CP_UTF8 || flags != 0 || text == nullptr || length == 0 || length < -1 ||
        wideCapacity < 0 || (wide == nullptr && wideCapacity != 0)) {
        quon::posix::failWith(EINVAL);
        return 0;
    }
    if (length == -1) {
        // The terminator is then converted like other characters and counted in the result. With
        // an explicit length the output gets a terminator only if the input range contains one.
        length = static_cast<int>(strlen(text)) + 1;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    int produced = 0;
    for (int i = 0; i < length;) {
        // ASCII, nearly every byte of a path, goes one for one.
        if (bytes[i] < 0x80) {
            if (wideCapacity != 0) {
                if (produced == wideCapacity) {
                    quon::posix::failWith(ERANGE);
                    return 0;
                }
                wide[produced] = bytes[i];
            }
            ++produced;
            ++i;
            continue;
        }
        WCHAR units[2];
        int n = encodeUtf16(decodeUtf8(bytes, length, i), units);
        if (wideCapacity != 0) {
            // A surrogate pair is stored whole or not at all. On failure the units already written
            // stay in the buffer.
            if (produced + n > wideCapacity) {
                quon::posix::failWith(ERANGE);
                return 0;
            }
            memcpy(wide + produced, units, n * sizeof(WCHAR));
        }
        produced += n;
    }
    return produced;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* wide, int length, char* text,
                        int capacity, const char* defaultChar, BOOL* usedDefault) {
    // defaultChar and usedDefault must be null, as Windows demands for CP_UTF8.
    if (codePage != CP_UTF8 || flags != 0 || wide == nullptr || length == 0 || length < -1 ||
        capacity < 0 || (text == nullptr && capacity != 0) || defaultChar != nullptr ||
        usedDefault != nullptr) {
        quon::posix::failWith(EINVAL);
        return 0;
    }
    if (length == -1) {
        length = wideLength(wide) + 1;
    }
    int produced = 0;
    for (int i = 0; i < length;) {
        if (wide[i] < 0x80) {
            if (capacity != 0) {
                if (produced == capacity) {
                    quon::posix::failWith(ERANGE);
                    return 0;
                }
                text[produced] = static_cast<char>(wide[i]);
            }
            ++produced;
            ++i;
            continue;
        }
        unsigned char bytes[4];
        int n = encodeUtf8(decodeUtf16(wide, length, i), bytes);
        if (capacity != 0) {
            // A single unit can need three bytes, as a replaced surrogate does, so the output may
            // be longer than the unit count.
            if (produced + n > capacity) {
                quon::posix::failWith(ERANGE);
                return 0;
            }
            memcpy(text + produced, bytes, n);
        }
        produced += n;
    }
    return produced;
}
