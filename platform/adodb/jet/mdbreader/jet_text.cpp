/*
 * Turns Jet 4 text bytes into UTF-16, and UTF-16 into UTF-8. decodeText reads either the
 * compressed form, where each 0 byte switches between one and two bytes a character, or plain
 * UCS-2LE pairs. utf8 replaces unpaired surrogates before glib converts the string, and a failed
 * conversion gives an empty string.
 */
#include "jet_text.h"

#include <glib.h>

#include <memory>

namespace mdbreader {

void decodeText(const unsigned char* p, size_t n, std::u16string& s)
{
    s.clear();
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        bool compressed = true;
        size_t i = 2;
        while (i < n) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
                continue;
            }
            if (compressed) {
                s.push_back(char16_t(p[i]));
                ++i;
            } else {
                // A two-byte character cut off by the end of the data is dropped.
                if (i + 1 >= n)
                    break;
                s.push_back(char16_t(p[i] | (p[i + 1] << 8)));
                i += 2;
            }
        }
        return;
    }
    s.reserve(n / 2);
    // An odd trailing byte is ignored: 5 bytes give 2 characters.
    for (size_t i = 0; i + 1 < n; i += 2)
        s.push_back(char16_t(p[i] | (p[i + 1] << 8)));
}

std::string utf8(const std::u16string& s)
{
    std::u16string clean = s;
    for (size_t i = 0; i < clean.size(); ++i) {
        const char16_t c = clean[i];
        // A valid pair is stepped over whole, so its low half is not taken as unpaired.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < clean.size() && clean[i + 1] >= 0xDC00 && clean[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            clean[i] = 0xFFFD;
    }
    struct GFree {
        void operator()(gchar* p) const { g_free(p); }
    };
    std::unique_ptr<gchar, GFree> u(g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(clean.data()),
                                                    glong(clean.size()), nullptr, nullptr, nullptr));
    return u ? std::string(u.get()) : std::string();
}

}  // namespace mdbreader
