/*
 * Converts between UTF-8 and UTF-16 with one template per direction, each taking a policy that
 * decides what happens to malformed input. The public functions are thin wrappers that pick the
 * policy and the string type. Going out, surrogate pairs are joined here and append_utf8 writes
 * the bytes; coming in, decode_utf8 judges the bytes and the result is split into code units here.
 */
#include <kestrova/text/utf16.h>
#include <kestrova/text/utf8.h>

namespace kestrova::text {

namespace {

enum class Policy { strict, lossy, wtf8 };

bool is_high(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

template <class Unit>
std::optional<std::string> to_utf8(std::basic_string_view<Unit> text, Policy policy) {
    std::string out;
    // A first estimate: a unit can need up to three bytes, so the string may still grow.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = static_cast<char16_t>(text[i]);
        // The bounds test comes before the look ahead, so a high surrogate at the end of the text
        // counts as unpaired.
        if (is_high(cp) && i + 1 < text.size() && is_low(static_cast<char16_t>(text[i + 1]))) {
            // The increment consumes the low half too. D83D DE42 gives 0x10000 + 0xF400 + 0x242 =
            // U+1F642.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
        } else if (is_high(cp) || is_low(cp)) {
            if (policy == Policy::strict) {
                return std::nullopt;
            }
            if (policy == Policy::lossy) {
                cp = kReplacementCharacter;
            }
        }
        // Under the WTF-8 policy an unpaired surrogate arrives here unchanged and is written as
        // three bytes, D800 as ED A0 80.
        append_utf8(out, cp);
    }
    return out;
}

template <class String>
std::optional<String> from_utf8(std::string_view text, Policy policy) {
    String out;
    // Enough for the whole result: a sequence or broken part yields one unit from at least one
    // byte, or two units from four bytes.
    out.reserve(text.size());
    const Surrogates surrogates = policy == Policy::wtf8 ? Surrogates::accept : Surrogates::reject;
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = decode_utf8(text, pos, surrogates);
        // Moves on even when the bytes are malformed; the length is then at least one, so the loop
        // ends, and one replacement stands for the whole broken part.
        pos += d.length;
        char32_t cp = d.code_point;
        if (!d.valid) {
            if (policy != Policy::lossy) {
                return std::nullopt;
            }
            cp = kReplacementCharacter;
        }
        using Unit = typename String::value_type;
        // An accepted surrogate is below 0x10000 and becomes a single unit. A high one followed by
        // a low one, each encoded separately, therefore turns into an ordinary pair, which would
        // be written back as four bytes rather than six.
        if (cp >= 0x10000) {
            // The reverse of the joining above: U+1F642 less 0x10000 is 0xF642, whose upper bits
            // 0x3D give D83D and lower ten bits 0x242 give DE42.
            out.push_back(static_cast<Unit>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<Unit>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<Unit>(cp));
        }
    }
    return out;
}

} // namespace

std::optional<std::string> utf8_from_utf16(std::u16string_view text) {
    return to_utf8(text, Policy::strict);
}
std::string utf8_from_utf16_lossy(std::u16string_view text) {
    // The dereference relies on to_utf8 returning nothing under the strict policy alone.
    return *to_utf8(text, Policy::lossy);
}
std::string wtf8_from_utf16(std::u16string_view text) {
    return *to_utf8(text, Policy::wtf8);
}

std::optional<std::u16string> utf16_from_utf8(std::string_view text) {
    return from_utf8<std::u16string>(text, Policy::strict);
}
std::u16string utf16_from_utf8_lossy(std::string_view text) {
    // Likewise, from_utf8 replaces malformed parts under this policy instead of giving up, so
    // there is a value to dereference.
    return *from_utf8<std::u16string>(text, Policy::lossy);
}
std::optional<std::u16string> utf16_from_wtf8(std::string_view text) {
    return from_utf8<std::u16string>(text, Policy::wtf8);
}

#if WCHAR_MAX == 0xFFFF
std::optional<std::string> utf8_from_utf16(std::wstring_view text) {
    return to_utf8(text, Policy::strict);
}
std::string utf8_from_utf16_lossy(std::wstring_view text) {
    return *to_utf8(text, Policy::lossy);
}
std::string wtf8_from_utf16(std::wstring_view text) {
    return *to_utf8(text, Policy::wtf8);
}

std::optional<std::wstring> wide_from_utf8(std::string_view text) {
    return from_utf8<std::wstring>(text, Policy::strict);
}
std::wstring wide_from_utf8_lossy(std::string_view text) {
    return *from_utf8<std::wstring>(text, Policy::lossy);
}
std::optional<std::wstring> wide_from_wtf8(std::string_view text) {
    return from_utf8<std::wstring>(text, Policy::wtf8);
}
#endif

} // namespace kestrova::text
