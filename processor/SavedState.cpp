#include "processor/VeskAudioProcessor.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
const juce::Identifier stateTag { "veskParams" };
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!" little-endian, the framework's binary XML magic
constexpr int maxElementDepth = 64;

// The framework's XML parser recurses once per nested element, and loops
// for ever on some malformed processing instructions. A state is a single
// element after the XML declaration, so refuse texts nested deeply enough to
// exhaust a stack, and any "<?" or "<!" construct past the declaration.
bool isPlainElementText (const char* text, size_t length)
{
    int depth = 0;
    for (size_t i = 0; i + 1 < length; ++i)
    {
        if (text[i] == '<' && (text[i + 1] == '?' || text[i + 1] == '!') && i != 0)
            return false;

        if (text[i] == '<' && text[i + 1] != '/' && text[i + 1] != '!' && text[i + 1] != '?')
        {
            if (++depth > maxElementDepth)
                return false;
        }
        else if ((text[i] == '<' && text[i + 1] == '/') || (text[i] == '/' && text[i + 1] == '>'))
        {
            depth = juce::jmax (0, depth - 1);
        }
    }
    return true;
}

// The framework's parser steps past the end of its text on a character
// reference cut short ("&#x" with no ';'), so every '&' must begin one of
// the five named references or a complete decimal or hex character reference.
bool hasOnlyWellFormedReferences (const char* text, size_t length)
{
    static const char* const named[] = { "amp;", "quot;", "apos;", "lt;", "gt;" };
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] != '&')
            continue;

        const auto* rest = text + i + 1;
        const auto left = length - i - 1;
        bool wellFormed = false;
        for (const auto* name : named)
            wellFormed = wellFormed || (std::strlen (name) <= left && std::memcmp (rest, name, std::strlen (name)) == 0);

        if (! wellFormed && left > 0 && rest[0] == '#')
        {
            const bool hex = left > 1 && (rest[1] == 'x' || rest[1] == 'X');
            const auto isDigit = [hex] (char c)
            {
                return hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) c) >= 0
                           : juce::CharacterFunctions::isDigit (c);
            };
            const size_t first = hex ? 2 : 1, maxDigits = hex ? 6 : 7;
            size_t end = first;
            while (end < left && end - first <= maxDigits && isDigit (rest[end]))
                ++end;
            wellFormed = end > first && end - first <= maxDigits && end < left && rest[end] == ';';
        }

        if (! wellFormed)
            return false;
    }
    return true;
}

// The framework's number reading overflows an int on exponents of ten or more
// digits. Any exponent beyond five significant digits already gives infinity
// or zero, so such a run is shortened to 99999 before the text is read.
double readNumber (juce::String text)
{
    for (int i = 1; i < text.length(); ++i)
    {
        const auto previous = text[i - 1];
        if (previous != 'e' && previous != 'E' && ! ((previous == '+' || previous == '-') && i >= 2
                                                      && (text[i - 2] == 'e' || text[i - 2] == 'E')))
            continue;
        int start = i, end = i;
        while (end < text.length() && juce::CharacterFunctions::isDigit (text[end]))
            ++end;
        while (start < end && text[start] == '0')
            ++start;
        if (end - start > 5)
            text = text.replaceSection (i, end - i, "99999");
    }
    return text.getDoubleValue();
}

// The block's XML text, or nothing when the block fails the framework's
// binary-XML checks. The text is copied with zero padding so that no reading
// of it can run past the host's data.
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declaredLength <= 0)
        return {};

    auto length = (size_t) juce::jmin (sizeInBytes - 8, declaredLength);
    if (const auto* end = static_cast<const char*> (std::memchr (bytes + 8, 0, length)))
        length = (size_t) (end - (bytes + 8));

    juce::HeapBlock<char> text (length + 4, true);
    std::memcpy (text.get(), bytes + 8, length);
    // The framework's parser walks its text assuming valid UTF-8 and can step
    // past the end of a string that is not; such a text does not parse.
    if (length == 0 || ! juce::CharPointer_UTF8::isValidString (text.get(), (int) length))
        return {};

    // The parser reads decoded characters, and its decoder takes overlong
    // forms ("\xc0\xa6" for '&'), so the checks below run on the text encoded
    // afresh from those characters; valid UTF-8 comes back unchanged.
    std::vector<juce::juce_wchar> characters;
    characters.reserve (length + 1);
    for (juce::CharPointer_UTF8 c (text.get()); c.getAddress() < text.get() + length;)
        if (const auto character = c.getAndAdvance(); character != 0)
            characters.push_back (character);
        else
            break;
    characters.push_back (0);

    const juce::String canonical (juce::CharPointer_UTF32 (characters.data()));
    const auto* canonicalText = canonical.toRawUTF8();
    const auto canonicalLength = canonical.getNumBytesAsUTF8();
    if (! isPlainElementText (canonicalText, canonicalLength)
        || ! hasOnlyWellFormedReferences (canonicalText, canonicalLength))
        return {};

    return juce::parseXML (canonical);
}
} // namespace

void VeskAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement state (stateTag);
    for (const auto& record : info)
        state.setAttribute (record.key, (double) record.parameter->getValue());
    copyXmlToBinary (state, destData);
}

void VeskAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = parseStateBlock (data, sizeInBytes);
    if (state == nullptr || ! state->hasTagName (stateTag))
        return;

    // A missing attribute reads as 0: the bottom of its parameter's range. So
    // does a "nan" text, which the framework's number reading lets through and
    // which no parameter can hold. The toggle keeps whatever it is given, so a
    // number beyond the float range is saturated rather than left to become
    // infinite on the way to single precision.
    constexpr auto floatMax = (double) std::numeric_limits<float>::max();
    for (const auto& record : info)
    {
        const auto value = readNumber (state->getStringAttribute (record.key));
        record.parameter->setValue (std::isnan (value) ? 0.0f : (float) juce::jlimit (-floatMax, floatMax, value));
    }
}
